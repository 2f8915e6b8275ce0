#pragma once

#include <condition_variable>
#include <cstddef>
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
    bool takeItem(std::size_t& item);

    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable chunkDone_;
    Work work_;
    std::size_t count_ = 0;
    std::size_t nextItem_ = 0;
    std::size_t itemsLeft_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::vector<std::jthread> workers_;
};

} // namespace amort
