#include "python/FrameBatch.h"

#include "schedule/ShownText.h"

#include <algorithm>
#include <utility>

namespace amort {

namespace {

// The room a frame's columns grow to: sixteen times what they had, so that they grow twice or
// three times however many loans come, each time while the threads wait. Growing a mapped column
// moves nothing (LargeBlock), but a small one from the allocator is copied: 1 to 2 ms for the
// columns of a few thousand loans, measured, where growing fourfold took twice as many copies.
// No more than a frame may take unless one loan needs it. Room not written to takes no memory.
std::size_t grownRoom(std::size_t room, std::size_t needed, std::size_t most) {
    return std::max(needed, std::min(16 * room, most));
}

} // namespace

void HandedSource::hand(std::string bytes) {
    bytes_ = std::move(bytes);
    next_ = 0;
}

std::size_t HandedSource::read(std::span<char> room) {
    const std::size_t count = std::min(room.size(), bytes_.size() - next_);
    std::copy_n(bytes_.data() + next_, count, room.data());
    next_ += count;
    return count;
}

FrameBatch::FrameBatch(int threads, const FrameSetting& setting, Text today)
    : setting_(setting), today_(std::move(today)),
      reader_(input_, BatchSyntax::tabs, tabLayout(setting.withIds).longestLine()),
      layout_(tabLayout(setting.withIds)) {
    reader_.setLayout(layout_);
    if (threads > 0) {
        runner_.emplace(threads);
    }
}

// One chunk of work for the threads: the loans of the lines read, then the rows of the loans
// placed. The threads take runs of items, each a share of the items left: with the short items
// (a loan, a few microseconds) first, the last runs are of rows, a few dozen microseconds each,
// and the threads end together; the other way round, a share of the items left taken while the
// loans were still to come could be hundreds of loans' rows, milliseconds after the others ended.
// What the chunks before left is freed once the threads have the new chunk.
void FrameBatch::startWork() {
    const std::size_t items = loanChunk_.outcomes.size() + rowChunk_.outcomes.size();
    if (items != 0) {
        working_ = true;
        if (runner_) {
            runner_->start(items, [this](std::size_t item) { doItem(item); });
        } else {
            for (std::size_t item = 0; item < items; ++item) {
                doItem(item);
            }
        }
    }
    spentLoans_ = LoanChunk{};
    spentRows_ = RowChunk{};
}

void FrameBatch::doItem(std::size_t item) {
    const std::size_t computed = loanChunk_.outcomes.size();
    if (item < computed) {
        computeLoan(item);
    } else {
        listRows(item - computed);
    }
}

void FrameBatch::listRows(std::size_t loan) {
    LoanOutcome& outcome = rowChunk_.outcomes[loan];
    const Place& place = rowChunk_.places[loan];
    Frame& frame = place.frame->frame;
    rowChunk_.counts[loan] = writeRows(outcome, place.firstRow, place.id, frame.rows,
                                       setting_.shown ? &rowChunk_.shown[loan] : nullptr);
    writeLoanEntry(outcome, place.entry, frame.loans);
    if (setting_.withIds) {
        frame.loans.id[place.entry] = place.id;
    }
    outcome = LoanOutcome{}; // its texts go here, on the threads, not all on the caller's
}

void FrameBatch::computeLoan(std::size_t loan) {
    LoanChunk& chunk = loanChunk_;
    LoanOutcome& outcome = chunk.outcomes[loan];
    outcome = chunk.answers.empty()
                  ? loanOfLine(chunk.lines[loan], chunk.infos[loan], layout_, today_)
                  : amort::computeLoan(chunk.answers[loan], today_,
                                       chunk.firstNumber + static_cast<long>(loan));
    chunk.rooms[loan] = mostRowsOf(outcome);
}

void FrameBatch::settle() {
    if (!working_) {
        return;
    }
    working_ = false;
    if (runner_) {
        runner_->wait();
    }
    endRowChunk();
    placeLoanChunk();
}

// A loan that a fatal error ended listed fewer rows than its room: the rows after it move down
// over what it left, so that a frame's rows follow each other with no room between them.
void FrameBatch::endRowChunk() {
    RowChunk& chunk = rowChunk_;
    for (std::size_t loan = 0; loan < chunk.outcomes.size(); ++loan) {
        const Place& place = chunk.places[loan];
        FilledFrame& filled = *place.frame;
        const std::size_t count = chunk.counts[loan];
        if (place.firstRow != filled.keptRows && count != 0) {
            filled.frame.rows.forEachColumn([&](auto& column) {
                if (column.size() != 0) {
                    std::copy_n(column.data() + place.firstRow, count,
                                column.data() + filled.keptRows);
                }
            });
        }
        if (setting_.shown) {
            filled.frame.rows.shown.append(chunk.shown[loan], filled.keptRows);
        }
        filled.keptRows += count;
    }
    for (FilledFrame& filled : frames_) {
        filled.placedEnd = filled.keptRows;
    }
    spentRows_ = std::exchange(chunk, RowChunk{});
    complete_ = frames_.size() - (frames_.empty() || frames_.back().ended ? 0 : 1);
}

// The frame that takes a loan of `room` rows: the one being filled, or a new one when it is full.
FrameBatch::FilledFrame& FrameBatch::frameFor(std::size_t room) {
    if (!frames_.empty() && !frames_.back().ended) {
        FilledFrame& last = frames_.back();
        const std::size_t most = setting_.rowsPerFrame;
        if (last.loans == 0 ||
            (last.loans < most && last.room <= most && room <= most - last.room)) {
            return last;
        }
        last.ended = true;
    }
    FilledFrame& added = frames_.emplace_back();
    added.frame = {LoanColumns(0, setting_.withIds), RowColumns(0, setting_.withIds)};
    return added;
}

// The same id is one code wherever it comes in a frame, so that a categorical of the codes has
// each id once.
std::int32_t FrameBatch::idCode(FilledFrame& frame, const LoanOutcome& loan) {
    if (!setting_.withIds) {
        return 0;
    }
    std::vector<std::string>& texts = frame.frame.loans.idTexts;
    std::string shown = shownId(loan.id);
    const auto [place, added] =
        frame.idCodes.try_emplace(shown, static_cast<std::int32_t>(texts.size()));
    if (added) {
        texts.push_back(std::move(shown));
    }
    return place->second;
}

void FrameBatch::makeRoom(FilledFrame& frame) {
    Frame& columns = frame.frame;
    const std::size_t loanRoom = columns.loans.loan.size();
    if (loanRoom < frame.loans) {
        columns.loans.resize(grownRoom(loanRoom, frame.loans, setting_.rowsPerFrame),
                             setting_.withIds);
    }
    const std::size_t rowRoom = columns.rows.loan.size();
    if (rowRoom < frame.placedEnd) {
        columns.rows.resize(grownRoom(rowRoom, frame.placedEnd, setting_.rowsPerFrame),
                            setting_.withIds);
    }
}

// Runs while no thread works: the columns may move as they grow.
void FrameBatch::placeLoanChunk() {
    RowChunk& placed = rowChunk_;
    spentLoans_ = std::exchange(loanChunk_, LoanChunk{});
    placed.outcomes = std::move(spentLoans_.outcomes);
    const std::vector<std::size_t>& rooms = spentLoans_.rooms;
    const std::size_t loans = placed.outcomes.size();
    placed.places.reserve(loans);
    for (std::size_t loan = 0; loan < loans; ++loan) {
        const std::size_t room = rooms[loan];
        FilledFrame& frame = frameFor(room);
        placed.places.push_back(
            {&frame, frame.loans, frame.placedEnd, idCode(frame, placed.outcomes[loan])});
        ++frame.loans;
        frame.room += room;
        frame.placedEnd += room;
    }
    for (std::size_t frame = complete_; frame < frames_.size(); ++frame) {
        makeRoom(frames_[frame]);
    }
    placed.counts.assign(loans, 0);
    placed.shown.assign(setting_.shown ? loans : 0, ShownTexts{});
}

// The reader returns at the end of each piece with nothing of a line held (every piece ends
// where a line ends), and goes on with the next piece as with more of one file. The lines are
// read while the threads work.
void FrameBatch::addBytes(std::string bytes) {
    input_.hand(std::move(bytes));
    LoanChunk read;
    std::string line;
    LineInfo info;
    while (reader_.next(line, info)) {
        info.number += setting_.firstNumber - 1;
        read.lines.push_back(std::move(line));
        read.infos.push_back(info);
        line.clear();
    }
    read.outcomes.resize(read.lines.size());
    read.rooms.resize(read.lines.size());
    settle();
    pendingLoans_ += read.lines.size();
    loanChunk_ = std::move(read);
    startWork();
}

void FrameBatch::addAnswers(std::vector<LoanAnswers> answers, long firstNumber) {
    settle();
    pendingLoans_ += answers.size();
    loanChunk_.outcomes.resize(answers.size());
    loanChunk_.rooms.resize(answers.size());
    loanChunk_.answers = std::move(answers);
    loanChunk_.firstNumber = firstNumber;
    startWork();
}

std::size_t FrameBatch::endedFrames() {
    settle();
    startWork(); // the rows of the loans just placed, while the caller takes the frames before
    return frames_.size() - (frames_.empty() || frames_.back().ended ? 0 : 1);
}

// Every loan added computed, placed and listed.
void FrameBatch::finishWork() {
    settle();
    startWork();
    settle();
}

void FrameBatch::waitForWork() {
    if (working_ && runner_) {
        working_ = false;
        runner_->wait();
    }
}

Frame FrameBatch::nextFrame() {
    if (complete_ == 0) {
        finishWork();
    }
    if (complete_ == 0 && !frames_.empty()) {
        frames_.back().ended = true; // the end of the input
        complete_ = frames_.size();
    }
    if (complete_ == 0) {
        return {LoanColumns(0, setting_.withIds), RowColumns(0, setting_.withIds)};
    }
    FilledFrame filled = std::move(frames_.front());
    frames_.pop_front();
    --complete_;
    pendingLoans_ -= filled.loans;
    filled.frame.loans.shrink(filled.loans);
    filled.frame.rows.forEachColumn(
        [rows = filled.keptRows](auto& column) { column.shrink(rows); });
    return std::move(filled.frame);
}

} // namespace amort
