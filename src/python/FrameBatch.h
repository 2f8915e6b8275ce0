#pragma once

#include "numeric/Text.h"
#include "python/ChunkRunner.h"
#include "python/FrameColumns.h"
#include "schedule/LoanOutcome.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace amort {

struct FrameSetting {
    bool withIds = false; // each loan's id as a column
    bool shown = false;   // the texts of the rows' figures where they are not plain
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
    FrameBatch(int threads, const FrameSetting& setting, Text today);

    int threads() const { return runner_.threads(); }
    // The loans of these batch lines, the first being line `firstNumber`; a line that holds no
    // loan (blank, a comment) gives none but still counts.
    void addLines(const std::vector<std::string>& lines, long firstNumber);
    // The loans of these answers, numbered from `firstNumber`.
    void addAnswers(const std::vector<LoanAnswers>& answers, long firstNumber);

    std::size_t pendingLoans() const { return pending_.size(); }
    // The rows the loans waiting can have at most.
    std::size_t pendingRows() const { return pendingRows_; }
    // The waiting loans, in order, as many as have at most `maxRows` rows together (always at
    // least one, however long, while any wait), and their rows.
    Frame nextFrame(std::size_t maxRows);

private:
    template <class Compute> void addLoans(std::size_t count, const Compute& compute);
    std::size_t loansWithin(std::size_t maxRows) const;
    std::vector<std::int32_t> idCodes(std::size_t loans, std::vector<std::string>& texts) const;

    FrameSetting setting_;
    Text today_;
    std::deque<LoanOutcome> pending_;
    std::size_t pendingRows_ = 0;
    ChunkRunner runner_;
};

} // namespace amort
