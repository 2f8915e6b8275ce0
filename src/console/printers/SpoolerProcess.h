#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amort {

// A helper program of the print spooler (lp, lpstat), started with an argument vector, never
// through a shell, in a process group of its own so that the break key pressed at the terminal
// does not reach it. One end of a pipe is its standard input or output; its other standard
// streams go to /dev/null, so nothing it says lands on the program's screen.
struct SpoolerProcess {
    pid_t pid = -1;
    int pipe = -1;      // our end, close-on-exec
    int startError = 0; // errno when it could not be started (ENOENT: not installed)

    bool running() const { return pid > 0; }
};

enum class PipeEnd { childReads, childWrites };

// arguments[0] is looked up on PATH. Our end of the pipe is non-blocking when the child reads it.
// The child gets our environment, or `environment` when one is given.
SpoolerProcess startSpoolerProcess(const std::vector<std::string>& arguments, PipeEnd childEnd,
                                   const std::vector<std::string>* environment = nullptr);

// Waits at most `limit` for the process to end: its wait status, or nothing while it still runs.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit);

// Runs a query to its end within `limit`: its standard output when it exits with status 0.
// It runs in the C locale, since its answer is read by the program. A query that overruns is
// killed.
std::optional<std::string> readOutputOf(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit);

// Waits until `descriptor` is ready for `events` (poll), at most until `deadline`; false when the
// deadline passed first.
bool waitUntilReady(int descriptor, short events, std::chrono::steady_clock::time_point deadline);

} // namespace amort
