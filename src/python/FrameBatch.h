#pragma once

#include "numeric/Text.h"
#include "python/ChunkRunner.h"
#include "python/FrameColumns.h"
#include "schedule/BatchInput.h"
#include "schedule/LoanOutcome.h"
#include "system/ByteStreams.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace amort {

struct FrameSetting {
    bool withIds = false; // each loan's id as a column
    bool shown = false;   // the texts of the rows' figures where they are not plain
    long firstNumber = 1; // the number of the first line
    // The most rows, and loans, of a frame: a frame ends before the loan that would take it past
    // them. A loan with more rows is a frame of its own.
    std::size_t rowsPerFrame = std::numeric_limits<std::size_t>::max();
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

// A batch whose records become columns rather than text, filled by the threads as a pipeline:
// while the caller reads the next lines, the threads compute the loans of the lines before up to
// their rows and list the rows of the loans before those straight into their frame's columns.
// The rows a loan can have are known once it is computed (mostRowsOf), so every loan is given its
// place in its frame before its rows are listed, and the threads fill the columns side by side
// with no copy afterwards; a frame's columns grow as loans come (on Linux by moving pages, not
// values: LargeBlock). Nothing here touches the interpreter.
class FrameBatch {
public:
    // With no threads, everything is done on the calling thread, at once: for one loan, where
    // starting a thread would cost more than the loan.
    FrameBatch(int threads, const FrameSetting& setting, Text today);
    FrameBatch(const FrameBatch&) = delete;
    FrameBatch& operator=(const FrameBatch&) = delete;
    ~FrameBatch() = default;

    int threads() const { return runner_ ? runner_->threads() : 0; }
    // Starts the loans of these bytes of the batch, which end where a line ends, and returns
    // while the threads compute them, so that the caller reads the next lines meanwhile. The
    // lines are read by the command line's LineReader, as one stream with the bytes before:
    // their numbers go on from there, a byte order mark counts only at the very start, and a
    // line that holds no loan (blank, a comment) gives none but still counts.
    void addBytes(std::string bytes);
    // The same for loans given by their answers, numbered from `firstNumber`.
    void addAnswers(std::vector<LoanAnswers> answers, long firstNumber);

    // The loans added and not yet in a frame handed out.
    std::size_t pendingLoans() const { return pendingLoans_; }
    // The frames that take no more loans, once the loans being computed have their places:
    // waits for those. Their rows may still be being listed.
    std::size_t endedFrames();
    // The first frame that takes no more loans, once its rows are listed; with none, the loans
    // added so far (the end of the input): all listed, into as many frames as they need.
    Frame nextFrame();
    // Waits for the work in progress: before an abandoned batch goes.
    void waitForWork();

private:
    // A frame being filled, and what is known of it before its rows are listed.
    struct FilledFrame {
        Frame frame;
        std::size_t loans = 0;     // loans given a place
        std::size_t room = 0;      // the rows they can have at most: what a frame's size counts
        std::size_t keptRows = 0;  // rows listed, with no room between them
        std::size_t placedEnd = 0; // where the room of the next loan starts
        bool ended = false;        // takes no more loans
        std::unordered_map<std::string, std::int32_t> idCodes;
    };
    // Where a loan's entry and rows go.
    struct Place {
        FilledFrame* frame;
        std::size_t entry;
        std::size_t firstRow; // the first of mostRowsOf rows of room
        std::int32_t id;
    };
    // Lines or answers whose loans the threads compute up to their rows.
    struct LoanChunk {
        std::vector<std::string> lines;
        std::vector<LineInfo> infos;
        std::vector<LoanAnswers> answers;
        long firstNumber = 1;
        std::vector<LoanOutcome> outcomes;
        // Each loan's mostRowsOf, found by the thread that computed it: placing the loans then
        // reads these few bytes rather than outcomes that are in other cores' caches.
        std::vector<std::size_t> rooms;
    };
    // Loans that have their places, whose rows the threads list.
    struct RowChunk {
        std::vector<LoanOutcome> outcomes;
        std::vector<Place> places;
        std::vector<std::size_t> counts; // the rows each listed
        std::vector<ShownTexts> shown;
    };

    void startWork();
    void doItem(std::size_t item);
    void listRows(std::size_t loan);
    void computeLoan(std::size_t loan);
    // Waits for the work in progress, closes the room its rows left and gives the loans it
    // computed their places.
    void settle();
    void endRowChunk();
    void placeLoanChunk();
    FilledFrame& frameFor(std::size_t room);
    std::int32_t idCode(FilledFrame& frame, const LoanOutcome& loan);
    void makeRoom(FilledFrame& frame);
    void finishWork();

    FrameSetting setting_;
    Text today_;
    HandedSource input_;
    LineReader reader_;
    BatchLayout layout_;
    std::size_t pendingLoans_ = 0;
    // The frames not yet handed out, in order; the first `complete_` are ended and listed. A
    // deque: loans being listed point at their frames, which stay where they are.
    std::deque<FilledFrame> frames_;
    std::size_t complete_ = 0;
    LoanChunk loanChunk_;
    RowChunk rowChunk_;
    // What the chunks before left (lines, emptied outcomes): freed once the threads have the next
    // chunk, not while they wait for it.
    LoanChunk spentLoans_;
    RowChunk spentRows_;
    bool working_ = false;
    std::optional<ChunkRunner> runner_; // last: its threads end before what they use goes
};

} // namespace amort
