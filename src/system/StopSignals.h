#pragma once

#include <atomic>

namespace amort {

// SIGTERM, SIGHUP and SIGINT as a request to stop that the program answers in its own time: it
// stops taking work, ends its output on a whole record and then ends by the same signal, as it
// would have at once without the catch. From catchStopSignals() on, the first of them is recorded
// and wakes every DescriptorSource blocked in a read (which then returns as at the end of its
// input); the handler is taken away by its own signal, so that a second one ends the process at
// once.
void catchStopSignals();

// Set by the first stop signal: read it between records.
const std::atomic<bool>& stopRequested();
// The signal that asked to stop; 0 for none.
int stopSignal();
// A descriptor that becomes readable once a stop signal has come (for poll); -1 before
// catchStopSignals().
int stopSignalDescriptor();
// Ends the process by the signal that asked to stop, as its default action would have.
[[noreturn]] void endByStopSignal();

} // namespace amort
