#pragma once

#include "console/printer/WaitInterruptions.h"
#include "console/printing/PrinterTimeout.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace amort {

using DeviceDeadline = std::chrono::steady_clock::time_point;

enum class DeviceWaitEnd { ready, timedOut };

// Waits until `descriptor` is ready for `events` (poll), at most until `deadline`. When
// `interruptions` are given, their descriptor is watched too and acted on as soon as it turns
// readable, which may end the run (EndRequested, BreakRequested). A descriptor of -1 waits only
// for the deadline or an interruption. An error of poll counts as ready: the read or write that
// follows reports it.
DeviceWaitEnd waitForDevice(int descriptor, short events, DeviceDeadline deadline,
                            WaitInterruptions* interruptions);

// Writes bytes to a descriptor whose reader may be gone, or whose file may be at the size limit:
// SIGPIPE and SIGXFSZ, which would end the program, are held back for the write and discarded,
// so the caller gets EPIPE or EFBIG instead. One write call: it may take fewer bytes.
ssize_t writeHoldingBackSignals(int descriptor, std::span<const std::uint8_t> bytes);

// Writes a block to a printer's descriptor (non-blocking): as many bytes at a time as it takes,
// one write call each, waiting (waitForDevice, so the run's end requests reach it) while it takes
// none, for at most `timeout` after the last byte taken. Returns 0 when all went, else the errno
// of the write that failed or ETIMEDOUT. `taken` counts the bytes taken as they go, so that it is
// right also when an end request ends the wait.
int writeWithTimeout(int descriptor, std::span<const std::uint8_t> bytes,
                     std::chrono::milliseconds timeout, WaitInterruptions* interruptions,
                     std::size_t& taken);

} // namespace amort
