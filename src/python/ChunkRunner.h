#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace amort {

// A fixed set of threads that runs one chunk of work at a time: start() hands out the items
// 0 .. count-1 of a chunk and returns at once, wait() returns when all of them are done. The
// caller does something else in between (reads the next chunk, hands on the last one's
// results), so the threads never wait for it while it has work for them.
//
// Items go out in runs of neighbours, each a share of what is left (a thread's first run is
// 1 / (2 x threads) of the chunk, the last ones single items): a thread takes the lock once a
// run, not once an item, and the rows it writes for a run are its own stretch of a frame's
// columns, whose pages it is the first to touch. The runs shrink towards the end, so that the
// threads still finish together.
class ChunkRunner {
public:
    using Work = std::function<void(std::size_t item)>;

    explicit ChunkRunner(int threads);
    ChunkRunner(const ChunkRunner&) = delete;
    ChunkRunner& operator=(const ChunkRunner&) = delete;
    // Waits for the chunk in progress, if any, then ends the threads.
    ~ChunkRunner();

    int threads() const { return static_cast<int>(workers_.size()); }
    // Starts a chunk, once the one before is done. `work` is called once per item, from any of
    // the threads.
    void start(std::size_t count, Work work);
    // Waits until every item of the chunk has been done; rethrows the first exception an item
    // threw since the last wait (the other items are still done).
    void wait();

private:
    void serve();
    // Waits for a chunk after `seen` and joins it; false when the threads end.
    bool joinChunk(std::uint64_t& seen);
    bool takeRun(std::size_t& first, std::size_t& end);
    void doRun(std::size_t first, std::size_t end);
    bool idle() const { return itemsLeft_ == 0 && threadsInChunk_ == 0; }

    // Guards everything below but nextItem_, and orders a chunk's work before its start and
    // after its end for every thread.
    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable chunkDone_;
    Work work_;
    std::size_t count_ = 0;
    std::uint64_t chunk_ = 0;              // the number of the chunk last started
    std::size_t itemsLeft_ = 0;            // items of the chunk not yet done
    std::size_t threadsInChunk_ = 0;       // threads that may still take a run of it
    std::atomic<std::size_t> nextItem_{0}; // the first item no run has taken: reset only when idle
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::vector<std::jthread> workers_;
};

} // namespace amort
