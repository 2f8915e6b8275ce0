#pragma once

#include "numeric/Text.h"
#include "python/ChunkRunner.h"
#include "python/FrameColumns.h"
#include "schedule/BatchInput.h"
#include "schedule/LoanOutcome.h"
#include "system/ByteStreams.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace amort {

struct FrameSetting {
    bool withIds = false; // each loan's id as a column
    bool shown = false;   // the texts of the rows' figures where they are not plain
    long firstNumber = 1; // the number of the first line
};

// The bytes of a batch as its caller hands them over, a piece at a time: each piece is read to its
// end before the next comes.
class HandedSource : public ByteSource {
public:
    void hand(std::string bytes);
    std::size_t read(std::span<char> room) override;

private:
    std::string bytes_;
    std::size_t next_ = 0;
};

// The columns of some loans and of their rows.
struct Frame {
    LoanColumns loans;
    RowColumns rows;
};

// A batch whose records become columns rather than text. Loans are computed up to their rows as
// they are added, on the threads, and wait there; a frame then lists the rows of the first ones
// straight into its columns, again on the threads. The rows a loan can have are known before it
// is listed (mostRowsOf), so every loan is given its place in the columns first and the threads
// fill them side by side, with no copy afterwards. Nothing here touches the interpreter.
class FrameBatch {
public:
    // With no threads, everything is done on the calling thread, at once: for one loan, where
    // starting a thread would cost more than the loan.
    FrameBatch(int threads, const FrameSetting& setting, Text today);

    int threads() const { return runner_ ? runner_->threads() : 0; }
    // Starts the loans of these bytes of the batch, which end where a line ends, and returns
    // while the threads compute them, so that the caller reads the next lines meanwhile. The
    // lines are read by the command line's LineReader, as one stream with the bytes before:
    // their numbers go on from there, a byte order mark counts only at the very start, and a
    // line that holds no loan (blank, a comment) gives none but still counts.
    void addBytes(std::string bytes);
    // The same for loans given by their answers, numbered from `firstNumber`.
    void addAnswers(std::vector<LoanAnswers> answers, long firstNumber);

    // The loans added and not yet in a frame (waiting for the last ones added).
    std::size_t pendingLoans();
    // The rows those loans can have at most.
    std::size_t pendingRows();
    // The waiting loans, in order, as many as have at most `maxRows` rows together (always at
    // least one, however long, while any wait), and their rows.
    Frame nextFrame(std::size_t maxRows);

private:
    template <class Compute> void startLoans(std::size_t count, Compute compute);
    // Starts work(0) .. work(count - 1) on the threads, or does them all with none.
    void startItems(std::size_t count, ChunkRunner::Work work);
    void waitForItems();
    // Waits for the loans the threads are computing and puts them in line.
    void settle();
    std::size_t loansWithin(std::size_t maxRows) const;
    std::vector<std::int32_t> idCodes(std::size_t loans, std::vector<std::string>& texts) const;

    FrameSetting setting_;
    Text today_;
    std::deque<LoanOutcome> pending_;
    std::size_t pendingRows_ = 0;
    HandedSource input_;
    LineReader reader_;
    BatchLayout layout_;
    // The loans being computed, and what they are computed from.
    std::vector<std::string> lines_;
    std::vector<LineInfo> lineInfos_;
    std::vector<LoanAnswers> answers_;
    std::vector<std::optional<LoanOutcome>> arriving_;
    bool computing_ = false;
    std::optional<ChunkRunner> runner_; // last: its threads end before the vectors they use go
};

} // namespace amort
