/*
 * Runs a function over the lines of a stream on several threads and writes the results in the
 * order of the lines. Each worker takes a line and its index under the lock, does the work without
 * it, and leaves the result in a ring of slots; the calling thread empties the slots in order and
 * writes them out. The window limits how far reading may run ahead of writing, so one slow line
 * holds the others back instead of letting results pile up.
 */
#include "run/OrderedBatch.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace amort {

namespace {

class OrderedBatch {
public:
    OrderedBatch(std::istream& input, std::size_t window) : input_(input), slots_(window) {}

    // Reads the next line once the window has room for it; false when the input has ended.
    bool takeLine(std::string& line, long& index) {
        std::unique_lock lock(mutex_);
        roomInWindow_.wait(
            lock, [&] { return inputEnded_ || nextToRead_ < nextToWrite_ + windowSize(); });
        if (inputEnded_) {
            return false;
        }
        if (!std::getline(input_, line)) {
            inputEnded_ = true;
            // Both sides must wake: workers waiting for room have to stop, and the writer may
            // already have handed out the last result, with no later one coming to wake it.
            roomInWindow_.notify_all();
            resultReady_.notify_all();
            return false;
        }
        // Counted under the same lock as the read, so the index matches the line's place in the
        // input.
        index = nextToRead_++;
        return true;
    }

    void putResult(long index, LineResult result) {
        {
            const std::lock_guard lock(mutex_);
            Slot& slot = slotOf(index);
            slot.result = std::move(result);
            slot.ready = true;
        }
        resultReady_.notify_all();
    }

    // The next result in input order, waiting for it; false when all have been handed out.
    bool takeNextResult(LineResult& result) {
        std::unique_lock lock(mutex_);
        resultReady_.wait(lock, [&] {
            return slotOf(nextToWrite_).ready || (inputEnded_ && nextToWrite_ == nextToRead_);
        });
        Slot& slot = slotOf(nextToWrite_);
        if (!slot.ready) {
            return false;
        }
        result = std::move(slot.result);
        // The slot is used again one window later; left ready, it would hand out an old result.
        slot.ready = false;
        ++nextToWrite_;
        lock.unlock();
        roomInWindow_.notify_all();
        return true;
    }

private:
    struct Slot {
        LineResult result;
        bool ready = false;
    };

    long windowSize() const { return static_cast<long>(slots_.size()); }
    Slot& slotOf(long index) { return slots_[static_cast<std::size_t>(index % windowSize())]; }

    std::istream& input_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable roomInWindow_;
    std::condition_variable resultReady_;
    long nextToRead_ = 0;
    long nextToWrite_ = 0;
    bool inputEnded_ = false;
};

} // namespace

bool runOrdered(std::istream& input, std::ostream& output, int threads, std::size_t window,
                const std::function<LineResult(const std::string& line, long number)>& work) {
    // A window of 0 would leave no slot and make slotOf divide by zero.
    OrderedBatch batch(input, window < 1 ? 1 : window);
    // Declared after the batch and so destroyed first: each jthread joins while the batch it uses
    // still exists.
    std::vector<std::jthread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            std::string line;
            long index = 0;
            while (batch.takeLine(line, index)) {
                batch.putResult(index, work(line, index + 1));
            }
        });
    }
    bool anyFailed = false;
    LineResult result;
    while (batch.takeNextResult(result)) {
        output.write(result.output.data(), static_cast<std::streamsize>(result.output.size()));
        anyFailed = anyFailed || result.failed;
    }
    return anyFailed;
}

} // namespace amort
