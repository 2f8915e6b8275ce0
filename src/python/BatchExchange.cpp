/*
 * Passes input bytes from the caller's thread to a batch's threads and their records back, under
 * one mutex with a condition variable for each side. The caller repeats await and does what the
 * turn says, while the batch blocks in read or waitForRoom until it is fed, relieved of records or
 * cancelled. LoanRecords and long loans gather in lists per slot and reach the shared lists in
 * chunkDone; text goes straight in through write.
 */
#include "python/BatchExchange.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace amort {

namespace {

// What a record's rows hold in memory, about: seven short strings and five doubles a row.
constexpr std::size_t bytesPerRow = 256;

std::size_t approximateBytes(const LoanRecord& loan) {
    return sizeof(LoanRecord) + loan.rows.size() * bytesPerRow;
}

} // namespace

// The slot lists get their number here and are not resized later, so references from slotLoans and
// slotLongLoans stay valid.
BatchExchange::BatchExchange(std::size_t slots, Bounds bounds, long firstLoan)
    : bounds_(bounds), slotLoans_(slots), slotLongLoans_(slots), nextLoan_(firstLoan) {}

BatchExchange::Turn BatchExchange::await(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    Turn turn = Turn::none;
    callerWanted_.wait_for(lock, patience, [&] {
        // Records first: taking them makes room for the batch's threads.
        if (!text_.empty() || !loans_.empty() || !longLoans_.empty()) {
            turn = Turn::take;
        } else if (finished_) {
            // Tested after the records, so the caller hears of the end only when nothing is left
            // to take.
            turn = Turn::finished;
        } else if (!inputEnded_ && input_.size() - inputRead_ < bounds_.inputAhead) {
            turn = Turn::feed;
        }
        return turn != Turn::none;
    });
    return turn;
}

void BatchExchange::feed(std::string_view bytes) {
    {
        const std::lock_guard lock(mutex_);
        // Bytes already read are dropped here and not at every read, so the unread rest is moved
        // once per feed. The bound only decides when await asks for more: a single feed may go
        // past it.
        input_.erase(0, inputRead_);
        inputRead_ = 0;
        input_ += bytes;
    }
    batchWanted_.notify_all();
}

void BatchExchange::endInput() {
    {
        const std::lock_guard lock(mutex_);
        inputEnded_ = true;
    }
    batchWanted_.notify_all();
}

std::string BatchExchange::takeText() {
    std::string taken;
    {
        const std::lock_guard lock(mutex_);
        taken.swap(text_);
    }
    batchWanted_.notify_all();
    return taken;
}

std::vector<LoanRecord> BatchExchange::takeLoans() {
    std::vector<LoanRecord> taken;
    {
        const std::lock_guard lock(mutex_);
        taken.swap(loans_);
        // Goes back to zero together with the list, since heldBytes counts both kinds of records
        // against one bound.
        loanBytes_ = 0;
    }
    batchWanted_.notify_all();
    return taken;
}

std::vector<LongLoan> BatchExchange::takeLongLoans() {
    std::vector<LongLoan> taken;
    {
        const std::lock_guard lock(mutex_);
        // Long loans are not part of heldBytes, so taking them makes no room and wakes no one.
        taken.swap(longLoans_);
    }
    return taken;
}

void BatchExchange::cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        // Set under the lock, so that a thread between testing its condition and falling asleep
        // cannot miss the cancel.
        cancelledFlag_.store(true, std::memory_order_relaxed);
    }
    batchWanted_.notify_all();
}

std::exception_ptr BatchExchange::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

std::size_t BatchExchange::read(std::span<char> room) {
    std::unique_lock lock(mutex_);
    callerWanted_.notify_all();
    batchWanted_.wait(lock,
                      [&] { return cancelled_ || inputEnded_ || inputRead_ < input_.size(); });
    if (cancelled_) {
        throw BatchCancelled{};
    }
    // After endInput, with nothing left unread, this is 0, which tells the reader that the input
    // is over.
    const std::size_t count = std::min(room.size(), input_.size() - inputRead_);
    std::memcpy(room.data(), input_.data() + inputRead_, count);
    inputRead_ += count;
    if (input_.size() - inputRead_ < bounds_.inputAhead) {
        callerWanted_.notify_all();
    }
    return count;
}

// The batch hands out what it has read when the caller has fed nothing more.
bool BatchExchange::inputReady() const {
    const std::lock_guard lock(mutex_);
    return cancelled_ || inputEnded_ || inputRead_ < input_.size();
}

// A record may pass the bound on its own; the next one waits until the caller has taken some.
void BatchExchange::waitForRoom(std::unique_lock<std::mutex>& lock) {
    // With a bound of 65536, 65535 bytes held still let in a record of whatever size, and 65536
    // make it wait.
    batchWanted_.wait(lock, [&] { return cancelled_ || heldBytes() < bounds_.heldRecords; });
    if (cancelled_) {
        throw BatchCancelled{};
    }
}

void BatchExchange::write(std::string_view records) {
    if (records.empty()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        waitForRoom(lock);
        text_ += records;
    }
    callerWanted_.notify_all();
}

void BatchExchange::chunkDone(std::size_t slot) {
    std::vector<LongLoan>& slotLong = slotLongLoans_[slot];
    if (!slotLong.empty()) {
        {
            // Their records are written already: the caller waits for them, so no bound here.
            const std::lock_guard lock(mutex_);
            for (LongLoan& loan : slotLong) {
                longLoans_.push_back(std::move(loan));
            }
        }
        slotLong.clear();
        callerWanted_.notify_all();
    }
    std::vector<LoanRecord>& made = slotLoans_[slot];
    if (made.empty()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        waitForRoom(lock);
        for (LoanRecord& loan : made) {
            // Numbered here and not while the records are made, so the numbers follow the order of
            // the chunkDone calls: from 1, chunks of three and two loans get 1 to 3 and 4 to 5.
            loan.number = nextLoan_++;
            loanBytes_ += approximateBytes(loan);
            loans_.push_back(std::move(loan));
        }
    }
    made.clear();
    callerWanted_.notify_all();
}

void BatchExchange::rowMade() {
    // Relaxed order is enough because the flag guards no other data; a thread may at worst make a
    // few more rows before it sees it.
    if (cancelledFlag_.load(std::memory_order_relaxed)) {
        throw BatchCancelled{};
    }
}

void BatchExchange::finish(std::exception_ptr failure) {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        // Stored under the same lock as finished_, so a caller that got Turn::finished finds the
        // failure in place, or null when there was none.
        failure_ = std::move(failure);
    }
    callerWanted_.notify_all();
}

} // namespace amort
