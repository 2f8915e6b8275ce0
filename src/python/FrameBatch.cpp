#include "python/FrameBatch.h"

#include "schedule/ShownText.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace amort {

namespace {

// Moves each loan's rows down over the room that loans ended by a fatal error left unused, in
// order, and returns the rows kept. `starts` are where each loan was given room, `counts` how
// many rows it wrote.
std::size_t closeGaps(RowColumns& rows, const std::vector<std::size_t>& starts,
                      const std::vector<std::size_t>& counts, std::vector<std::size_t>& firsts) {
    std::size_t kept = 0;
    for (std::size_t loan = 0; loan < starts.size(); ++loan) {
        firsts[loan] = kept;
        if (starts[loan] != kept) {
            rows.forEachColumn([&](auto& column) {
                if (column.size() != 0) {
                    std::copy_n(column.data() + starts[loan], counts[loan], column.data() + kept);
                }
            });
        }
        kept += counts[loan];
    }
    return kept;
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

void FrameBatch::startItems(std::size_t count, ChunkRunner::Work work) {
    if (runner_) {
        runner_->start(count, std::move(work));
        return;
    }
    for (std::size_t item = 0; item < count; ++item) {
        work(item);
    }
}

void FrameBatch::waitForItems() {
    if (runner_) {
        runner_->wait();
    }
}

template <class Compute> void FrameBatch::startLoans(std::size_t count, Compute compute) {
    arriving_.assign(count, std::nullopt);
    computing_ = true;
    startItems(count, [this, compute](std::size_t item) { arriving_[item] = compute(item); });
}

void FrameBatch::settle() {
    if (!computing_) {
        return;
    }
    computing_ = false;
    waitForItems();
    for (std::optional<LoanOutcome>& loan : arriving_) {
        if (loan) {
            pendingRows_ += mostRowsOf(*loan);
            pending_.push_back(std::move(*loan));
        }
    }
    arriving_.clear();
}

// The reader returns at the end of each piece with nothing of a line held (every piece ends
// where a line ends), and goes on with the next piece as with more of one file.
void FrameBatch::addBytes(std::string bytes) {
    settle();
    input_.hand(std::move(bytes));
    lines_.clear();
    lineInfos_.clear();
    std::string line;
    LineInfo info;
    while (reader_.next(line, info)) {
        info.number += setting_.firstNumber - 1;
        lines_.push_back(std::move(line));
        lineInfos_.push_back(info);
        line.clear();
    }
    startLoans(lines_.size(), [this](std::size_t item) {
        return std::optional<LoanOutcome>(
            loanOfLine(lines_[item], lineInfos_[item], layout_, today_));
    });
}

void FrameBatch::addAnswers(std::vector<LoanAnswers> answers, long firstNumber) {
    settle();
    answers_ = std::move(answers);
    startLoans(answers_.size(), [this, firstNumber](std::size_t item) {
        return std::optional<LoanOutcome>(
            computeLoan(answers_[item], today_, firstNumber + static_cast<long>(item)));
    });
}

std::size_t FrameBatch::pendingLoans() {
    settle();
    return pending_.size();
}

std::size_t FrameBatch::pendingRows() {
    settle();
    return pendingRows_;
}

std::size_t FrameBatch::loansWithin(std::size_t maxRows) const {
    std::size_t loans = 0;
    std::size_t rows = 0;
    for (const LoanOutcome& loan : pending_) {
        const std::size_t more = mostRowsOf(loan);
        if (loans != 0 && rows + more > maxRows) {
            break;
        }
        rows += more;
        ++loans;
    }
    return loans;
}

// The same id is one code wherever it comes, so that a categorical of the codes has each id once.
std::vector<std::int32_t> FrameBatch::idCodes(std::size_t loans,
                                              std::vector<std::string>& texts) const {
    std::vector<std::int32_t> codes(loans, 0);
    if (!setting_.withIds) {
        return codes;
    }
    std::unordered_map<std::string, std::int32_t> known;
    for (std::size_t loan = 0; loan < loans; ++loan) {
        std::string shown = shownId(pending_[loan].id);
        const auto [place, added] =
            known.try_emplace(shown, static_cast<std::int32_t>(texts.size()));
        if (added) {
            texts.push_back(std::move(shown));
        }
        codes[loan] = place->second;
    }
    return codes;
}

Frame FrameBatch::nextFrame(std::size_t maxRows) {
    settle();
    const std::size_t loans = loansWithin(maxRows);
    // Taken before the rows are listed: a fatal error among them gives the loan its error.
    std::vector<std::size_t> starts(loans);
    std::size_t room = 0;
    for (std::size_t loan = 0; loan < loans; ++loan) {
        starts[loan] = room;
        room += mostRowsOf(pending_[loan]);
    }
    pendingRows_ -= room;
    Frame frame{LoanColumns(loans, setting_.withIds), RowColumns(room, setting_.withIds)};
    const std::vector<std::int32_t> ids = idCodes(loans, frame.loans.idTexts);
    std::vector<std::size_t> counts(loans);
    std::vector<ShownTexts> shown(setting_.shown ? loans : 0);
    startItems(loans, [&](std::size_t loan) {
        LoanOutcome& outcome = pending_[loan];
        counts[loan] = writeRows(outcome, starts[loan], ids[loan], frame.rows,
                                 setting_.shown ? &shown[loan] : nullptr);
        writeLoanEntry(outcome, loan, frame.loans);
        if (setting_.withIds) {
            frame.loans.id[loan] = ids[loan];
        }
    });
    waitForItems();
    std::vector<std::size_t> firsts(loans);
    frame.rows.forEachColumn([kept = closeGaps(frame.rows, starts, counts, firsts)](auto& column) {
        column.shrink(kept);
    });
    for (std::size_t loan = 0; loan < shown.size(); ++loan) {
        frame.rows.shown.append(shown[loan], firsts[loan]);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(loans));
    return frame;
}

} // namespace amort
