#pragma once

#include "schedule/BatchInput.h"
#include "schedule/RecordBuffer.h"
#include "system/ByteStreams.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>

namespace amort {

// One line of the input as the work gets it. `slot` is the place of the line's chunk among the
// chunks in flight (0 to chunkSlots() - 1): work that keeps results other than the record text
// keeps them per slot, since one thread at a time works on a slot's chunk.
struct BatchLine {
    std::string_view text;
    LineInfo info;
    std::size_t slot = 0;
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
    // Set from outside (a stop signal): no more lines are handed out, and the output ends on the
    // last whole record that can be written in order.
    const std::atomic<bool>* stopRequested = nullptr;
};

// How many chunks are in flight at most: the slots of BatchLine::slot.
std::size_t chunkSlots(const BatchSetting& setting);

// Where the records of a batch go, in input order, from one thread at a time. The command line
// writes them to its output; the Python module hands them to the interpreter's thread.
class BatchOutlet {
public:
    BatchOutlet() = default;
    BatchOutlet(const BatchOutlet&) = delete;
    BatchOutlet& operator=(const BatchOutlet&) = delete;
    virtual ~BatchOutlet() = default;
    // Record text of the chunk in turn: all of it once the chunk is complete, or, for a chunk
    // whose records grow long, each piece as it is made. May throw to stop the batch.
    virtual void write(std::string_view records) = 0;
    // The chunk in `slot` is complete and its text written: the results the work kept for the
    // slot go on now, before the slot is given to a later chunk. May throw to stop the batch.
    virtual void chunkDone(std::size_t slot) { static_cast<void>(slot); }
    // Called after every row of every thread: may throw to stop the batch at once, for a caller
    // that no longer wants the records.
    virtual void rowMade() {}
};

struct BatchResult {
    bool anyFailed = false; // a line's work said it failed
    int threadsStarted = 0; // with the calling thread; fewer than asked when the system refused
    bool stopped = false;   // the stop request ended the batch before its input did
};

// Runs `work` on every line `lines` gives, on `setting.threads` threads (the calling one
// included), and writes the records to `output` in input order. Lines are handed out as soon as
// no further input is ready, so that a record follows its line when the input comes slowly. Memory
// stays within the chunks in flight whatever the length of the input or of a record. A failure of
// the input or the output, or an exception of the work, stops every thread at once and is thrown
// here.
BatchResult runOrdered(LineReader& lines, ByteSink& output, const BatchSetting& setting,
                       const LineWork& work);
// The same with the records going to `outlet`.
BatchResult runOrdered(LineReader& lines, BatchOutlet& outlet, const BatchSetting& setting,
                       const LineWork& work);

} // namespace amort
