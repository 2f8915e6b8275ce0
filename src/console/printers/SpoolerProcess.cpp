/*
 * Runs a helper program on one end of a pipe and bounds each wait for its data or its exit by a
 * time limit. startSpoolerProcess builds the spawn attributes and stream actions, spawns the child
 * and hands back its pid and our pipe end; from then on the caller has to close the pipe and reap
 * the pid. readOutputOf goes through that whole cycle for a query: spawn, read to end of file,
 * close, await the exit, and kill if the time runs out. The functions share no state beyond the
 * process environment.
 */
#include "console/printers/SpoolerProcess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* nullDevice = "/dev/null";
// An ignored signal stays ignored across exec, so without this reset a child would inherit
// whatever this program ignores, such as SIGPIPE.
constexpr int signalsRestored[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD};
// Polling for a child's end starts fast (lp is usually done at once) and backs off.
constexpr std::chrono::milliseconds firstExitPoll{1};
// The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, as 64 is capped.
constexpr std::chrono::milliseconds longestExitPoll{50};
constexpr std::size_t readChunk = 4096;
// The "=" belongs to each entry, so that the prefix test compares whole names: "LANG=" does not
// match "LANGUAGE=en", which needs its own entry.
constexpr std::string_view localeVariables[] = {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="};
constexpr const char* cLocale = "LC_ALL=C";

// The spawn's attributes: a new process group, an empty signal mask and default dispositions.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t restored;
        sigemptyset(&restored);
        for (int signal : signalsRestored) {
            sigaddset(&restored, signal);
        }
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &restored);
        // Group 0 makes the child's pid its group id too, so a signal to -pid reaches it together
        // with its own children that stay in the group.
        posix_spawnattr_setpgroup(&attributes_, 0);
        // The values set above take effect only through these flags.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                   POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

// The child's standard streams: its end of the pipe and /dev/null for the other two.
class StreamActions {
public:
    StreamActions(int childPipe, PipeEnd childEnd) {
        posix_spawn_file_actions_init(&actions_);
        const int piped = childEnd == PipeEnd::childReads ? STDIN_FILENO : STDOUT_FILENO;
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (stream == piped) {
                // The duplicate does not carry close-on-exec, so this stream survives the exec
                // while the original pipe descriptors close.
                posix_spawn_file_actions_adddup2(&actions_, childPipe, stream);
            } else {
                const int mode = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
                posix_spawn_file_actions_addopen(&actions_, stream, nullDevice, mode, 0);
            }
        }
    }
    ~StreamActions() { posix_spawn_file_actions_destroy(&actions_); }
    StreamActions(const StreamActions&) = delete;
    StreamActions& operator=(const StreamActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// The pointers borrow from `strings`, which must outlive the result and stay unchanged while it is
// in use.
std::vector<char*> nullTerminated(const std::vector<std::string>& strings) {
    std::vector<char*> vector;
    vector.reserve(strings.size() + 1);
    for (const std::string& string : strings) {
        vector.push_back(const_cast<char*>(string.c_str()));
    }
    vector.push_back(nullptr);
    return vector;
}

// Our environment with the locale settings replaced by the C locale.
std::vector<std::string> environmentInCLocale() {
    // Other settings such as LC_TIME may stay, since LC_ALL overrides them; an inherited LC_ALL
    // must go, or the child would get the name twice.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view assignment(*variable);
        const bool localeSetting =
            std::any_of(std::begin(localeVariables), std::end(localeVariables),
                        [&](std::string_view name) { return assignment.starts_with(name); });
        if (!localeSetting) {
            environment.emplace_back(assignment);
        }
    }
    environment.emplace_back(cLocale);
    return environment;
}

void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    // Reaping leaves no zombie behind; a signal that interrupts the wait only restarts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

SpoolerProcess startSpoolerProcess(const std::vector<std::string>& arguments, PipeEnd childEnd,
                                   const std::vector<std::string>* environment) {
    SpoolerProcess process;
    std::array<int, 2> ends{};
    // Close-on-exec on both ends keeps our end out of the child: a reading child that held the
    // write end itself would never see end of file.
    if (arguments.empty() || ::pipe2(ends.data(), O_CLOEXEC) != 0) {
        process.startError = arguments.empty() ? EINVAL : errno;
        return process;
    }
    const bool childReads = childEnd == PipeEnd::childReads;
    // The parent's copy of this end is closed after the spawn, whether or not it worked; left
    // open, it would keep our reads from ever reaching end of file.
    const int childPipe = childReads ? ends[0] : ends[1];
    const int ourPipe = childReads ? ends[1] : ends[0];
    const SpawnAttributes attributes;
    const StreamActions actions(childPipe, childEnd);
    std::vector<char*> argv = nullTerminated(arguments);
    std::vector<char*> envp =
        environment != nullptr ? nullTerminated(*environment) : std::vector<char*>();
    char** childEnvironment = environment != nullptr ? envp.data() : environ;
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno.
    const int error = ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(),
                                     childEnvironment);
    ::close(childPipe);
    if (error != 0) {
        ::close(ourPipe);
        process.startError = error;
        return process;
    }
    // A full pipe then fails a write with EAGAIN instead of blocking past the time limit. The
    // child's end is a separate open file, so its reads still block.
    if (childReads) {
        ::fcntl(ourPipe, F_SETFL, ::fcntl(ourPipe, F_GETFL) | O_NONBLOCK);
    }
    process.pid = pid;
    process.pipe = ourPipe;
    return process;
}

// A returned status is the raw wait status, to be taken apart with WIFEXITED and the like. It also
// means the pid is reaped and must not be signalled or waited for again.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    auto pause = firstExitPoll;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            return std::nullopt;
        }
        // Checked after waitpid, so a limit of 0 still looks once.
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, longestExitPoll);
    }
}

bool waitUntilReady(int descriptor, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that 0.4 ms left polls for 1 ms rather than counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        // poll also reports a hang-up or an error here without being asked, so the end of the
        // child's output wakes a reader.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return true; // let the read or write that follows report the error
        }
    }
}

std::optional<std::string> readOutputOf(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit) {
    const std::vector<std::string> environment = environmentInCLocale();
    const SpoolerProcess query = startSpoolerProcess(arguments, PipeEnd::childWrites, &environment);
    if (!query.running()) {
        return std::nullopt;
    }
    // One deadline covers reading and exit: with a limit of 10 s, 3 s of reading leave 7 s for the
    // exit.
    const auto deadline = Clock::now() + limit;
    std::string output;
    std::array<char, readChunk> chunk{};
    bool complete = false;
    while (waitUntilReady(query.pipe, POLLIN, deadline)) {
        const ssize_t got = ::read(query.pipe, chunk.data(), chunk.size());
        if (got > 0) {
            output.append(chunk.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // Only end of file makes the output complete; a read error or the deadline leaves this
            // false, and the child is killed below.
            complete = got == 0;
            break;
        }
    }
    ::close(query.pipe);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The time left may be negative by now; clamped to 0 it still allows one look at the child.
    const std::optional<int> status =
        complete ? waitForExit(query.pid, std::max(left, std::chrono::milliseconds(0)))
                 : std::nullopt;
    if (!status) {
        killAndReap(query.pid);
        return std::nullopt;
    }
    // Output of a query that failed or died by a signal is dropped, even if it was read to the
    // end.
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return std::nullopt;
    }
    return output;
}

} // namespace amort
