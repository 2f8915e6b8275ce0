#pragma once

namespace amort {

// What a wait outside the terminal (a printer that takes no data, a spooler that has not exited)
// watches, so that the run's end requests reach it: a descriptor that turns readable when a
// signal has come, and the check that acts on what came. The real terminal provides it; where
// nothing is given, such a wait ends only at its time limit.
class WaitInterruptions {
public:
    virtual ~WaitInterruptions() = default;
    // Readable whenever something may have arrived since the last check; -1 when there is none.
    virtual int wakeDescriptor() const = 0;
    // Throws EndRequested when the system asked the run to end and BreakRequested (the pending
    // break cleared) after the break key (console/RunEnd.h); returns otherwise. Either way what
    // made the descriptor readable is taken, so that it does not wake the wait again.
    virtual void endRunIfAsked() = 0;
    // Whether anything has come that endRunIfAsked would act on, asked without a system call: a
    // printed listing asks at every line end, and calls endRunIfAsked only when it says yes.
    virtual bool somethingArrived() const = 0;
};

} // namespace amort
