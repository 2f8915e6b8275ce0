#pragma once

#include "console/printer/WaitInterruptions.h"
#include "system/FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amort {

// Which of the child's standard streams is a pipe to us: its input, its output, or neither.
enum class PipeEnd { none, childReads, childWrites };

// How a child is started: always from an argument vector, never through a shell.
struct ChildStart {
    std::vector<std::string> arguments; // arguments[0] is looked up on PATH
    PipeEnd pipe = PipeEnd::none;
    // The child's standard output and error where they are not the pipe: a descriptor of ours
    // it gets a copy of, or -1 for /dev/null. Its standard input is /dev/null unless piped. It
    // gets no other descriptor of ours.
    int output = -1;
    int errors = -1;
    // Its environment; ours when null.
    const std::vector<std::string>* environment = nullptr;
    // A process group of its own, so that the break key pressed at the terminal does not reach
    // it (Ctrl-C goes to the terminal's foreground group).
    bool ownProcessGroup = true;
};

// A child process with one owner. Our end of its pipe, if any, is close-on-exec, and
// non-blocking when the child reads it. When the owner goes, the pipe is closed and a child that
// still runs is killed and reaped, so that no path out of a function leaves a process behind,
// unless it was released to finish by itself. Handed on by moving.
class ChildProcess {
public:
    ChildProcess() = default;
    // Check running(): a child that could not be started holds its startError().
    static ChildProcess start(const ChildStart& how);

    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Started and not yet reaped.
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int pipe() const { return pipe_.get(); }
    // errno when it could not be started (ENOENT: no such program).
    int startError() const { return startError_; }

    // Closes our end of the pipe: a child reading it sees the end of its input.
    void closePipe() { pipe_.reset(); }
    // Waits at most `limit` for the child to end: its wait status, the child reaped; nothing while
    // it still runs. `interruptions`, when given, end the wait at once as they end the run.
    std::optional<int> waitForExit(std::chrono::milliseconds limit,
                                   WaitInterruptions* interruptions = nullptr);
    // Kills the child (SIGKILL), with every process of its process group when it was started in
    // one of its own (what it started itself goes too), and reaps it.
    void kill();
    // Lets the child run on by itself: it is neither killed nor waited for any more.
    void release();

private:
    void endOwnership();

    pid_t pid_ = -1;
    FileDescriptor pipe_;
    int startError_ = 0;
    bool ownProcessGroup_ = false;
};

// Whether `program` would be found to start: a path that can be run, or a name that is on PATH.
bool isInstalled(const std::string& program);

// Runs a query to its end within `limit`: its standard output when it exits with status 0.
// It runs in the C locale, since its answer is read by the program. A query that overruns, or
// whose wait `interruptions` end, is killed.
std::optional<std::string> readOutputOf(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit,
                                        WaitInterruptions* interruptions = nullptr);

} // namespace amort
