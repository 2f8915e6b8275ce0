#pragma once

#include "console/printer/WaitInterruptions.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace amort {

// Calls that may block for as long as a printer or a spooler pleases (a printer on the network, a
// device that takes no data) run one after another on a thread of their own, so that the program
// can give up on one: `run` waits for its call at most for its limit, and acts on the run's
// interruptions meanwhile. A call given up on is left to end on its own, and the thread ends
// after it; nothing more runs there (what comes next gets new BoundedCalls). Whatever a call
// captures is therefore its own (shared pointers, copies), never the caller's locals, and is
// released on the thread.
class BoundedCalls {
public:
    enum class Outcome { returned, givenUp };

    BoundedCalls();
    // Ends the thread: waits for it only when no call was given up on.
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls&) = delete;
    BoundedCalls& operator=(const BoundedCalls&) = delete;

    // Runs `call` on the thread and waits for it, at most `limit`. When `interruptions` are given
    // they are looked at every few milliseconds, and what they throw (EndRequested,
    // BreakRequested) comes out of here, the call given up on. What the call throws is thrown
    // again here. After a call was given up on every run gives up at once.
    Outcome run(std::function<void()> call, std::chrono::milliseconds limit,
                WaitInterruptions* interruptions = nullptr);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool givenUp_ = false;
};

// A block of printed bytes handed to a call on the thread: its own copy, which the thread may still
// read after the caller gave up on the call, and what the call took of it so far, which the
// caller reads meanwhile. The call keeps its answer beside it, in a shared object of its own.
struct HandedBlock {
    explicit HandedBlock(std::span<const std::uint8_t> block) : bytes(block.begin(), block.end()) {}
    std::vector<std::uint8_t> bytes;
    std::atomic<std::size_t> taken{0};
};

} // namespace amort
