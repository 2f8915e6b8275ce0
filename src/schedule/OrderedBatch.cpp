#include "schedule/OrderedBatch.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace amort {

namespace {

// The lines in flight sit in a ring of slots. There is no writer thread: the worker that
// finishes the line whose turn it is writes it, and every finished line after it. A writer thread
// of its own, descheduled on a busy machine, would hold up every worker once the window is full.
class OrderedBatch {
public:
    OrderedBatch(std::istream& input, std::ostream& output, std::size_t window)
        : input_(input), output_(output), slots_(window) {}

    // Reads the next line once the window has room for it; false when the input has ended.
    bool takeLine(std::string& line, long& index) {
        std::unique_lock lock(mutex_);
        roomInWindow_.wait(
            lock, [&] { return inputEnded_ || nextToRead_ < nextToWrite_ + windowSize(); });
        if (inputEnded_ || !std::getline(input_, line)) {
            inputEnded_ = true;
            roomInWindow_.notify_all();
            return false;
        }
        index = nextToRead_++;
        return true;
    }

    void putResult(long index, LineResult result) {
        std::unique_lock lock(mutex_);
        Slot& slot = slotOf(index);
        slot.result = std::move(result);
        slot.ready = true;
        if (writing_) {
            return; // the worker that is writing takes this one up when its turn comes
        }
        writing_ = true;
        while (slotOf(nextToWrite_).ready) {
            Slot& next = slotOf(nextToWrite_);
            const LineResult finished = std::move(next.result);
            next.ready = false;
            ++nextToWrite_;
            anyFailed_ = anyFailed_ || finished.failed;
            lock.unlock();
            roomInWindow_.notify_one();
            output_.write(finished.output.data(),
                          static_cast<std::streamsize>(finished.output.size()));
            lock.lock();
        }
        writing_ = false;
    }

    bool anyFailed() {
        const std::lock_guard lock(mutex_);
        return anyFailed_;
    }

private:
    struct Slot {
        LineResult result;
        bool ready = false;
    };

    long windowSize() const { return static_cast<long>(slots_.size()); }
    Slot& slotOf(long index) { return slots_[static_cast<std::size_t>(index % windowSize())]; }

    std::istream& input_;
    std::ostream& output_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable roomInWindow_;
    long nextToRead_ = 0;
    long nextToWrite_ = 0;
    bool inputEnded_ = false;
    bool writing_ = false;
    bool anyFailed_ = false;
};

} // namespace

bool runOrdered(std::istream& input, std::ostream& output, int threads, std::size_t window,
                const std::function<LineResult(const std::string& line, long number)>& work) {
    OrderedBatch batch(input, output, window < 1 ? 1 : window);
    {
        std::vector<std::jthread> workers;
        workers.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&] {
                std::string line;
                long index = 0;
                while (batch.takeLine(line, index)) {
                    batch.putResult(index, work(line, index + 1));
                }
            });
        }
    }
    return batch.anyFailed();
}

} // namespace amort
