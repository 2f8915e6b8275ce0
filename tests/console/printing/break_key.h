#pragma once
// The run's interruptions as a test presses them: the break key, pressed or not.

#include "console/RunEnd.h"
#include "console/printer/WaitInterruptions.h"

#include <atomic>

namespace amort {

class BreakKey : public WaitInterruptions {
public:
    void press() { pressed_ = true; }
    int wakeDescriptor() const override { return -1; }
    bool somethingArrived() const override { return pressed_; }
    void endRunIfAsked() override {
        if (pressed_.exchange(false)) {
            throw BreakRequested{};
        }
    }

private:
    std::atomic<bool> pressed_{false};
};

} // namespace amort
