#include "python/ChunkRunner.h"

#include <algorithm>
#include <utility>

namespace amort {

ChunkRunner::ChunkRunner(int threads) {
    const int count = std::max(1, threads);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([this] { serve(); });
    }
}

ChunkRunner::~ChunkRunner() {
    {
        std::unique_lock lock(mutex_);
        chunkDone_.wait(lock, [this] { return itemsLeft_ == 0; });
        stopping_ = true;
    }
    workArrived_.notify_all();
    workers_.clear(); // joins
}

void ChunkRunner::start(std::size_t count, Work work) {
    {
        std::unique_lock lock(mutex_);
        // A chunk nobody waited for is finished first: its items still use the work before.
        chunkDone_.wait(lock, [this] { return itemsLeft_ == 0; });
        work_ = std::move(work);
        count_ = count;
        nextItem_ = 0;
        itemsLeft_ = count;
    }
    workArrived_.notify_all();
}

void ChunkRunner::wait() {
    std::unique_lock lock(mutex_);
    chunkDone_.wait(lock, [this] { return itemsLeft_ == 0; });
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

// Items are taken one at a time under the lock: an item is a whole loan, thousands of times the
// cost of taking the lock.
bool ChunkRunner::takeItem(std::size_t& item) {
    std::unique_lock lock(mutex_);
    workArrived_.wait(lock, [this] { return stopping_ || nextItem_ < count_; });
    if (stopping_) {
        return false;
    }
    item = nextItem_++;
    return true;
}

void ChunkRunner::serve() {
    std::size_t item = 0;
    while (takeItem(item)) {
        std::exception_ptr failure;
        try {
            work_(item);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (failure && !failure_) {
            failure_ = failure;
        }
        if (--itemsLeft_ == 0) {
            chunkDone_.notify_all();
        }
    }
}

} // namespace amort
