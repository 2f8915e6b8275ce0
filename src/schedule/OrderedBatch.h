#pragma once

#include "schedule/BatchInput.h"
#include "schedule/RecordBuffer.h"
#include "system/ByteStreams.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace amort {

// One line of the input as the work gets it.
struct BatchLine {
    std::string_view text;
    LineInfo info;
};

// Writes the record of one line to `out`; returns whether that line failed.
using LineWork = std::function<bool(const BatchLine& line, RecordBuffer& out)>;

// How a batch is shared out. Lines go to the threads in chunks, as many as should give about
// `chunkBytes` of output (judged from the lines so far), at most `linesPerChunk` lines and
// `chunkBytes` of input; at most `chunksPerThread` chunks a thread are in flight. A chunk whose
// records pass `streamAbove` bytes is written out as it goes once its turn has come, so that no
// loan, however long, is held whole.
struct BatchSetting {
    int threads = 1;
    std::size_t chunksPerThread = 8;
    std::size_t linesPerChunk = 1024;
    std::size_t chunkBytes = std::size_t{64} * 1024;
    std::size_t streamAbove = std::size_t{256} * 1024;
};

struct BatchResult {
    bool anyFailed = false; // a line's work said it failed
    int threadsStarted = 0; // with the calling thread; fewer than asked when the system refused
};

// Runs `work` on every line `lines` gives, on `setting.threads` threads (the calling one
// included), and writes the records to `output` in input order. Memory stays within the chunks
// in flight whatever the length of the input or of a record. A failure of the input or the
// output, or an exception of the work, stops every thread at once and is thrown here.
BatchResult runOrdered(LineReader& lines, ByteSink& output, const BatchSetting& setting,
                       const LineWork& work);

} // namespace amort
