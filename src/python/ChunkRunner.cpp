#include "python/ChunkRunner.h"

#include <algorithm>
#include <utility>

namespace amort {

namespace {

// A run is the items left shared out this many times over the threads.
constexpr std::size_t runsPerThread = 2;

} // namespace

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

// A thread late for the chunk before may still be about to take a run: the next chunk starts
// when no thread is in it, so no thread takes an item of the new one with the old work.
void ChunkRunner::start(std::size_t count, Work work) {
    {
        std::unique_lock lock(mutex_);
        chunkDone_.wait(lock, [this] { return idle(); });
        work_ = std::move(work);
        count_ = count;
        itemsLeft_ = count;
        nextItem_.store(0, std::memory_order_relaxed);
        ++chunk_;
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

bool ChunkRunner::joinChunk(std::uint64_t& seen) {
    std::unique_lock lock(mutex_);
    workArrived_.wait(lock, [&] { return stopping_ || chunk_ != seen; });
    if (stopping_) {
        return false;
    }
    seen = chunk_;
    ++threadsInChunk_;
    return true;
}

// Runs are taken without the lock: count_ and threads() stay as they are while a thread is in
// the chunk.
bool ChunkRunner::takeRun(std::size_t& first, std::size_t& end) {
    const std::size_t share = runsPerThread * workers_.size();
    std::size_t next = nextItem_.load(std::memory_order_relaxed);
    while (next < count_) {
        const std::size_t run = std::max<std::size_t>(1, (count_ - next) / share);
        if (nextItem_.compare_exchange_weak(next, next + run, std::memory_order_relaxed)) {
            first = next;
            end = next + run;
            return true;
        }
    }
    return false;
}

void ChunkRunner::doRun(std::size_t first, std::size_t end) {
    std::exception_ptr failure;
    for (std::size_t item = first; item < end; ++item) {
        try {
            work_(item);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    const std::lock_guard lock(mutex_);
    if (failure && !failure_) {
        failure_ = failure;
    }
    itemsLeft_ -= end - first;
    if (itemsLeft_ == 0) {
        chunkDone_.notify_all();
    }
}

void ChunkRunner::serve() {
    std::uint64_t seen = 0;
    while (joinChunk(seen)) {
        std::size_t first = 0;
        std::size_t end = 0;
        while (takeRun(first, end)) {
            doRun(first, end);
        }
        const std::lock_guard lock(mutex_);
        --threadsInChunk_;
        if (idle()) {
            chunkDone_.notify_all();
        }
    }
}

} // namespace amort
