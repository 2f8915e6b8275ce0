/*
 * Starts child processes with posix_spawnp, with controlled signals, streams and environment, and
 * sees that each is reaped, killed or released. start builds the spawn's attributes and stream
 * actions, then hands back an object whose positive pid_ means that it still owns an unreaped
 * child. waitForExit, kill and release each give up that pid, and the destructor kills whatever is
 * left. readOutputOf puts these together for a short query: it reads the pipe to its end, then
 * collects the exit status, all under one deadline.
 */
#include "console/printers/ChildProcess.h"

#include "console/printers/DeviceWait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* nullDevice = "/dev/null";
// Every signal the terminal handles or ignores: handled ones go back to their default action on
// exec by themselves, ignored ones would not (SIGPIPE, SIGXFSZ).
constexpr int signalsRestored[] = {SIGPIPE, SIGXFSZ, SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                   SIGTSTP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM};
// Polling for a child's end starts fast (lp is usually done at once) and backs off.
constexpr std::chrono::milliseconds firstExitPoll{1};
constexpr std::chrono::milliseconds longestExitPoll{50};
constexpr std::size_t readChunk = 4096;
// The '=' belongs to each prefix, so that "LANG=" does not also match LANGUAGE or another longer
// name.
constexpr std::string_view localeVariables[] = {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="};
constexpr const char* cLocale = "LC_ALL=C";

// The spawn's attributes: an empty signal mask, default dispositions and, when asked, a new
// process group.
class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownProcessGroup) {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t restored;
        sigemptyset(&restored);
        for (int signal : signalsRestored) {
            sigaddset(&restored, signal);
        }
        // A signal mask survives exec, so without this the child would start with whatever the
        // calling thread had blocked.
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &restored);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownProcessGroup) {
            // Group 0 puts the child in a new group numbered by its own pid, which is what lets
            // kill signal the whole group as -pid_.
            posix_spawnattr_setpgroup(&attributes_, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        // The values set above take effect only when their flags are named here.
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

// The child's standard streams: its end of the pipe, the descriptors given, /dev/null for the
// rest; no other descriptor.
class StreamActions {
public:
    StreamActions(const ChildStart& how, int childPipe) {
        posix_spawn_file_actions_init(&actions_);
        // Indexed by stream number. Standard input has no descriptor to be given, so its entry is
        // -1 and it comes from the pipe or the null device.
        const std::array<int, 3> given = {-1, how.output, how.errors};
        const int piped = how.pipe == PipeEnd::childReads    ? STDIN_FILENO
                          : how.pipe == PipeEnd::childWrites ? STDOUT_FILENO
                                                             : -1;
        // For a child that writes to the pipe, with output and errors left at -1, stream 0 opens
        // the null device for reading, stream 1 becomes a copy of childPipe and stream 2 opens the
        // null device for writing.
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int source = stream == piped ? childPipe : given.at(stream);
            if (source >= 0) {
                posix_spawn_file_actions_adddup2(&actions_, source, stream);
            } else {
                const int mode = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
                posix_spawn_file_actions_addopen(&actions_, stream, nullDevice, mode, 0);
            }
        }
        // Nothing else of ours: a descriptor we were given without close-on-exec (a lock held by
        // whoever started us, say) must not live on in a child that outlives us.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~StreamActions() { posix_spawn_file_actions_destroy(&actions_); }
    StreamActions(const StreamActions&) = delete;
    StreamActions& operator=(const StreamActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// The result borrows the characters of `strings`, which must outlive it unchanged. The closing
// null pointer is how the spawn call finds the end of the list.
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
    // LC_ALL overrides the individual LC_ variables, so those left in the copy, such as LC_TIME,
    // have no effect.
    environment.emplace_back(cLocale);
    return environment;
}

// Blocks until the child has ended, and starts again when a signal interrupts the wait, so that no
// zombie is left.
void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

// Every failure comes back as an object that is not running, with startError_ set: EINVAL for an
// empty argument list, otherwise the error of the pipe or of the spawn. The strings in `how` need
// to last only for this call.
ChildProcess ChildProcess::start(const ChildStart& how) {
    ChildProcess process;
    std::array<int, 2> ends = {-1, -1};
    if (how.arguments.empty()) {
        process.startError_ = EINVAL;
        return process;
    }
    if (how.pipe != PipeEnd::none && ::pipe2(ends.data(), O_CLOEXEC) != 0) {
        process.startError_ = errno;
        return process;
    }
    const bool childReads = how.pipe == PipeEnd::childReads;
    // Our copy of the child's end closes when this function returns, on failure too. If it stayed
    // open for a child that writes, reading our end would never reach the end of the output.
    const FileDescriptor childPipe(childReads ? ends[0] : ends[1]);
    FileDescriptor ourPipe(childReads ? ends[1] : ends[0]);
    const SpawnAttributes attributes(how.ownProcessGroup);
    const StreamActions actions(how, childPipe.get());
    std::vector<char*> argv = nullTerminated(how.arguments);
    std::vector<char*> envp =
        how.environment != nullptr ? nullTerminated(*how.environment) : std::vector<char*>();
    char** childEnvironment = how.environment != nullptr ? envp.data() : environ;
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(),
                                     childEnvironment);
    if (error != 0) {
        process.startError_ = error;
        return process;
    }
    // Only our writing end becomes non-blocking, so a child that stops reading yields EAGAIN
    // instead of holding us in write. The child's end keeps its own flags and still blocks as
    // programs expect.
    if (childReads) {
        ::fcntl(ourPipe.get(), F_SETFL, ::fcntl(ourPipe.get(), F_GETFL) | O_NONBLOCK);
    }
    process.pid_ = pid;
    process.pipe_ = std::move(ourPipe);
    process.ownProcessGroup_ = how.ownProcessGroup;
    return process;
}

ChildProcess::~ChildProcess() {
    endOwnership();
}

// The source's pid_ becomes -1, so its destructor does not kill the child that has moved here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pipe_(std::move(other.pipe_)),
      startError_(other.startError_), ownProcessGroup_(other.ownProcessGroup_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // A child already owned here is killed and reaped first; overwriting pid_ would lose track
        // of it.
        endOwnership();
        pid_ = std::exchange(other.pid_, -1);
        pipe_ = std::move(other.pipe_);
        startError_ = other.startError_;
        ownProcessGroup_ = other.ownProcessGroup_;
    }
    return *this;
}

void ChildProcess::endOwnership() {
    closePipe();
    if (running()) {
        kill();
    }
}

void ChildProcess::kill() {
    if (running()) {
        // The child is not reaped yet, so its process group (numbered as it is) is still there.
        ::kill(ownProcessGroup_ ? -pid_ : pid_, SIGKILL);
        // Giving up pid_ along with the reaping matters because the system may reuse the number: a
        // second kill finds nothing running and signals nobody.
        reap(std::exchange(pid_, -1));
    }
}

// Only the pid is forgotten. Our end of the pipe stays open until closePipe or the destructor
// closes it.
void ChildProcess::release() {
    pid_ = -1;
}

// Polls with pauses of 1, 2, 4, 8, 16 and 32 ms, then 50 ms each, cut short at the deadline. The
// child is checked before the clock, so a limit of 0 still collects one that has already ended.
// When an interruption throws, pid_ is kept and the owner still kills the child.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit,
                                             WaitInterruptions* interruptions) {
    const auto deadline = Clock::now() + limit;
    auto pause = firstExitPoll;
    for (;;) {
        if (!running()) {
            return std::nullopt;
        }
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            return status;
        }
        // A result of 0 means the child still runs; that and an interrupted call both go on to the
        // next pause.
        if (ended < 0 && errno != EINTR) {
            pid_ = -1; // not our child any more: nothing left to wait for
            return std::nullopt;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        // poll ignores a negative descriptor, so this is a plain sleep that an end request can
        // still cut short.
        waitForDevice(-1, 0, std::min(deadline, Clock::now() + pause), interruptions);
        pause = std::min(pause * 2, longestExitPoll);
    }
}

// A name with a slash is tested as it stands; otherwise each PATH folder is tried in order until
// one holds a match.
bool isInstalled(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return ::access(program.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path == nullptr ? "/usr/bin:/bin" : path;
    while (true) {
        const std::size_t colon = folders.find(':');
        // An empty entry, as between the colons of "/usr/bin::/bin", means the current folder. On
        // the last entry colon is npos, and substr takes all that remains.
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        folders.remove_prefix(colon + 1);
    }
}

// Gives the output only if the pipe was read to its end and the child exited with status 0 in
// time; otherwise nothing, even when part of the output had arrived.
std::optional<std::string> readOutputOf(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit,
                                        WaitInterruptions* interruptions) {
    const std::vector<std::string> environment = environmentInCLocale();
    ChildProcess query = ChildProcess::start(
        {.arguments = arguments, .pipe = PipeEnd::childWrites, .environment = &environment});
    if (!query.running()) {
        return std::nullopt;
    }
    const auto deadline = Clock::now() + limit;
    std::string output;
    std::array<char, readChunk> chunk{};
    bool complete = false;
    // Each read follows a wait that answered ready, so a silent child costs no more than the time
    // left. A read of 0 bytes is the end of the output and the only way `complete` becomes true.
    while (waitForDevice(query.pipe(), POLLIN, deadline, interruptions) == DeviceWaitEnd::ready) {
        const ssize_t got = ::read(query.pipe(), chunk.data(), chunk.size());
        if (got > 0) {
            output.append(chunk.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            complete = got == 0;
            break;
        }
    }
    query.closePipe();
    // Reading and exiting share one limit: if reading took 300 of 1000 ms, about 700 remain for
    // the exit. A negative remainder is raised to 0 below, which still checks the child once.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A query that overran is killed when `query` goes.
    const std::optional<int> status =
        complete ? query.waitForExit(std::max(left, std::chrono::milliseconds(0)), interruptions)
                 : std::nullopt;
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return std::nullopt;
    }
    return output;
}

} // namespace amort
