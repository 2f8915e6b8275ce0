#include "console/printing/BoundedCalls.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the run's interruptions: soon enough for a key press, rarely enough
// to cost nothing.
constexpr std::chrono::milliseconds interruptionsLook{20};

} // namespace

// What the caller and the thread share; it lives as long as either of them.
struct BoundedCalls::Shared {
    std::mutex mutex;                // guards everything below
    std::condition_variable changed; // a call came, a call returned, or the owner went
    std::function<void()> call;      // the call to make; empty when none waits
    bool returned = false;           // the last call handed over has returned
    std::exception_ptr thrown;       // what it threw
    bool ownerGone = false;          // no call will come any more

    void serve() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return call != nullptr || ownerGone; });
            if (call == nullptr) {
                return;
            }
            std::function<void()> taken = std::exchange(call, nullptr);
            lock.unlock();
            std::exception_ptr failure;
            try {
                taken();
            } catch (...) {
                failure = std::current_exception();
            }
            taken = nullptr; // what the call holds is released here, on this thread
            lock.lock();
            thrown = failure;
            returned = true;
            changed.notify_all();
        }
    }
};

BoundedCalls::BoundedCalls()
    : shared_(std::make_shared<Shared>()), thread_([shared = shared_] { shared->serve(); }) {}

BoundedCalls::~BoundedCalls() {
    {
        const std::scoped_lock lock(shared_->mutex);
        shared_->ownerGone = true;
        shared_->changed.notify_all();
    }
    if (givenUp_) {
        thread_.detach(); // it ends once the call it is in returns
    } else {
        thread_.join();
    }
}

BoundedCalls::Outcome BoundedCalls::run(std::function<void()> call, std::chrono::milliseconds limit,
                                        WaitInterruptions* interruptions) {
    if (givenUp_) {
        return Outcome::givenUp;
    }
    const Clock::time_point deadline = Clock::now() + limit;
    std::unique_lock lock(shared_->mutex);
    shared_->call = std::move(call);
    shared_->returned = false;
    shared_->thrown = nullptr;
    shared_->changed.notify_all();
    const auto returned = [this] {
        return shared_->returned;
    };
    while (!returned()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            givenUp_ = true;
            return Outcome::givenUp;
        }
        const Clock::time_point until =
            interruptions == nullptr ? deadline : std::min(deadline, now + interruptionsLook);
        if (!shared_->changed.wait_until(lock, until, returned) && interruptions != nullptr &&
            interruptions->somethingArrived()) {
            lock.unlock();
            givenUp_ = true; // unless what came leaves the run going on
            interruptions->endRunIfAsked();
            givenUp_ = false;
            lock.lock();
        }
    }
    if (shared_->thrown) {
        std::rethrow_exception(std::exchange(shared_->thrown, nullptr));
    }
    return Outcome::returned;
}

} // namespace amort
