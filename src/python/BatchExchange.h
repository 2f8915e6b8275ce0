#pragma once

#include "python/LoanRecord.h"
#include "schedule/OrderedBatch.h"
#include "system/ByteStreams.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amort {

// Thrown into the batch's threads once the caller no longer wants the records.
struct BatchCancelled {};

// A loan too long for its record to hold its rows: its record text says where the rows would be
// (an empty list), and the loan itself lists them again when they are read.
struct LongLoan {
    LoanOutcome loan;
    long rows = 0; // the rows its listing gives
};

// Where a batch that runs on threads of its own meets the one caller that feeds it its input and
// takes its records: the interpreter's thread, which may wait only with the interpreter's lock
// released and must never be waited for while it has work to give. One lock covers both ways, so
// that one wait of the caller covers what it must give and what it may take. Both ways are
// bounded: the input held ahead, and the records not yet taken.
class BatchExchange : public BatchOutlet {
public:
    struct Bounds {
        std::size_t inputAhead = 1024;                    // fed bytes not yet read, at most
        std::size_t heldRecords = std::size_t{64} * 1024; // bytes of records not yet taken
    };

    // The loans are numbered in the order they come, from `firstLoan`: a line of quoted fields
    // may span several lines of the input.
    BatchExchange(std::size_t slots, Bounds bounds, long firstLoan);

    // What the caller is to do next.
    enum class Turn {
        none,     // nothing within the wait's patience: look at the interpreter's signals
        take,     // records are there
        feed,     // the batch wants more input
        finished, // the batch has ended and every record was taken
    };
    Turn await(std::chrono::milliseconds patience);

    // The caller's side.
    void feed(std::string_view bytes);
    void endInput();
    // The record text written so far; its end may be a part of a long record still being
    // written, which the caller keeps until the rest comes.
    std::string takeText();
    std::vector<LoanRecord> takeLoans();
    // The long loans whose records have been written, in order.
    std::vector<LongLoan> takeLongLoans();
    // The records are no longer wanted: every wait of the batch's threads ends in BatchCancelled.
    void cancel();
    // The failure that ended the batch early, if any: after Turn::finished.
    std::exception_ptr failure() const;

    // The batch's side.
    ByteSource& source() { return source_; }
    // The records of the chunk in `slot`, made by the thread that works on it.
    std::vector<LoanRecord>& slotLoans(std::size_t slot) { return slotLoans_[slot]; }
    std::vector<LongLoan>& slotLongLoans(std::size_t slot) { return slotLongLoans_[slot]; }
    void write(std::string_view records) override;
    void chunkDone(std::size_t slot) override;
    void rowMade() override;
    // From the thread that ran the batch, once it has ended.
    void finish(std::exception_ptr failure);

private:
    class FedSource : public ByteSource {
    public:
        explicit FedSource(BatchExchange& exchange) : exchange_(exchange) {}
        std::size_t read(std::span<char> room) override { return exchange_.read(room); }
        bool ready() override { return exchange_.inputReady(); }

    private:
        BatchExchange& exchange_;
    };

    std::size_t read(std::span<char> room);
    bool inputReady() const;
    void waitForRoom(std::unique_lock<std::mutex>& lock);
    std::size_t heldBytes() const { return text_.size() + loanBytes_; }

    const Bounds bounds_;
    FedSource source_{*this};
    std::vector<std::vector<LoanRecord>> slotLoans_;
    std::vector<std::vector<LongLoan>> slotLongLoans_;

    mutable std::mutex mutex_;
    std::condition_variable callerWanted_; // the caller's one wait: records, a read, the end
    std::condition_variable batchWanted_;  // the batch's waits: input, room for records
    std::string input_;
    std::size_t inputRead_ = 0; // bytes of input_ already read
    bool inputEnded_ = false;
    std::string text_;
    std::vector<LoanRecord> loans_;
    std::vector<LongLoan> longLoans_;
    std::size_t loanBytes_ = 0;
    long nextLoan_;
    bool cancelled_ = false;
    std::atomic<bool> cancelledFlag_{false}; // cancelled_, read without the lock at every row
    bool finished_ = false;
    std::exception_ptr failure_;
};

} // namespace amort
