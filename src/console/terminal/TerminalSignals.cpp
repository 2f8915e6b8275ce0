/*
 * Turns signals into flags that the program looks at when it is ready, and gives the terminal back
 * when the program crashes. A handler sets its flag and then writes a byte to a pipe, so a poll on
 * wakeFd() ends. The caller drains the pipe first and looks at the flags after, since draining
 * last could swallow the wake-up of a signal that came in between. The flags and descriptors are
 * shared by the whole process, so one TerminalSignals at a time can work.
 */
#include "console/terminal/TerminalSignals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace amort {

namespace {

// ignored and crash never reach onSignal, because actionFor gives them SIG_IGN and onCrash.
enum class SignalRole { breakKey, endRun, resize, suspend, resumed, ignored, crash };

struct SignalUse {
    int signal;
    SignalRole role;
};

// The real-time signals come on top of these, as endRun (their numbers are known only at run
// time).
constexpr std::array<SignalUse, 25> signalUses = {{
    {SIGINT, SignalRole::breakKey},  {SIGTERM, SignalRole::endRun},
    {SIGHUP, SignalRole::endRun},    {SIGQUIT, SignalRole::endRun},
    {SIGUSR1, SignalRole::endRun},   {SIGUSR2, SignalRole::endRun},
    {SIGALRM, SignalRole::endRun},   {SIGVTALRM, SignalRole::endRun},
    {SIGPROF, SignalRole::endRun},   {SIGXCPU, SignalRole::endRun},
    {SIGIO, SignalRole::endRun},     {SIGPWR, SignalRole::endRun},
    {SIGSTKFLT, SignalRole::endRun}, {SIGWINCH, SignalRole::resize},
    {SIGTSTP, SignalRole::suspend},  {SIGCONT, SignalRole::resumed},
    {SIGPIPE, SignalRole::ignored},  {SIGXFSZ, SignalRole::ignored},
    {SIGSEGV, SignalRole::crash},    {SIGBUS, SignalRole::crash},
    {SIGFPE, SignalRole::crash},     {SIGILL, SignalRole::crash},
    {SIGTRAP, SignalRole::crash},    {SIGSYS, SignalRole::crash},
    {SIGABRT, SignalRole::crash},
}};

// What the handlers may touch: flags of sig_atomic_t and file descriptors.
volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t endFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t toneFd = -1;
volatile std::sig_atomic_t wakeWriteFd = -1;

// What the crash handler writes back: filled before it is armed, read only by the handler.
constexpr std::size_t longestLeaveSequence = 256;
struct CrashRestore {
    int modesFd = -1;
    int outputFd = -1;
    termios modes{};
    std::array<char, longestLeaveSequence> leave{};
    std::size_t leaveLength = 0;
};
CrashRestore crashRestore;
volatile std::sig_atomic_t crashRestoreArmed = 0;

SignalRole roleOf(int signal) {
    const auto* use = std::find_if(signalUses.begin(), signalUses.end(),
                                   [signal](const SignalUse& u) { return u.signal == signal; });
    // A signal missing from the table counts as endRun, which is how the real-time signals get
    // their role.
    return use == signalUses.end() ? SignalRole::endRun : use->role;
}

void onSignal(int signal) {
    // The interrupted code may be about to read errno, which ioctl and write can change.
    const int savedErrno = errno;
    switch (roleOf(signal)) {
    case SignalRole::breakKey:
        // The tone stops here at once instead of sounding on until the program next looks at
        // breakFlag; -1 means there is no descriptor to silence.
        if (toneFd >= 0) {
            ioctl(toneFd, KIOCSOUND, 0);
        }
        breakFlag = 1;
        break;
    case SignalRole::endRun:
        endFlag = 1;
        break;
    case SignalRole::resize:
        resizeFlag = 1;
        break;
    case SignalRole::suspend:
        suspendFlag = 1;
        break;
    case SignalRole::resumed:
        continueFlag = 1;
        break;
    case SignalRole::ignored:
    case SignalRole::crash:
        break;
    }
    // The byte follows the flag, so whoever it wakes finds the flag already set.
    const char wake = 1;
    // A full pipe already wakes the waits: a failed write loses nothing.
    [[maybe_unused]] const auto written = write(wakeWriteFd, &wake, 1);
    errno = savedErrno;
}

// Installed with SA_RESETHAND and SA_NODEFER: the action is the default again when this runs, and
// the raise at its end delivers the signal at once, ending the process as it would have without us.
void onCrash(int signal) {
    if (crashRestoreArmed != 0) {
        tcsetattr(crashRestore.modesFd, TCSANOW, &crashRestore.modes);
        [[maybe_unused]] const auto written =
            write(crashRestore.outputFd, crashRestore.leave.data(), crashRestore.leaveLength);
    }
    raise(signal);
}

// Several signals of one kind before a take count as one. The flag is cleared before the caller
// acts, so a signal that comes during that work is kept for the next take.
bool take(volatile std::sig_atomic_t& flag) {
    if (flag == 0) {
        return false;
    }
    flag = 0;
    return true;
}

struct sigaction actionFor(SignalRole role) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (role == SignalRole::ignored) {
        // A write to a closed pipe or past the file size limit then fails with an error instead of
        // ending the process.
        action.sa_handler = SIG_IGN;
    } else if (role == SignalRole::crash) {
        action.sa_handler = onCrash;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
    } else {
        action.sa_handler = onSignal;
        // Restarted calls keep the curses output whole; the waits poll, which a signal always
        // ends.
        action.sa_flags = SA_RESTART;
    }
    return action;
}

std::vector<int> signalsHandled() {
    std::vector<int> signals;
    signals.reserve(signalUses.size() + static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
    for (const SignalUse& use : signalUses) {
        signals.push_back(use.signal);
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        signals.push_back(realTime);
    }
    return signals;
}

} // namespace

TerminalSignals::TerminalSignals() {
    std::array<int, 2> ends = {-1, -1};
    if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create the signal pipe");
    }
    wakeRead_.reset(ends[0]);
    wakeWrite_.reset(ends[1]);
    // The handlers can run as soon as install() has set them, so the pipe and the cleared flags
    // must be ready before it.
    wakeWriteFd = ends[1];
    breakFlag = 0;
    endFlag = 0;
    resizeFlag = 0;
    suspendFlag = 0;
    continueFlag = 0;
    install();
}

TerminalSignals::~TerminalSignals() {
    // The old actions return first, so that onSignal is out of use when its descriptors are
    // withdrawn.
    for (const auto& [signal, action] : previous_) {
        sigaction(signal, &action, nullptr);
    }
    toneFd = -1;
    wakeWriteFd = -1;
}

void TerminalSignals::install() {
    for (const int signal : signalsHandled()) {
        const struct sigaction action = actionFor(roleOf(signal));
        struct sigaction previous {};
        if (sigaction(signal, &action, &previous) == 0) {
            previous_.emplace_back(signal, previous);
        }
    }
}

int TerminalSignals::wakeFd() const {
    return wakeRead_.get();
}

void TerminalSignals::drain() {
    std::array<char, 64> buffer{};
    // The pipe is non-blocking, so reading it when empty fails and ends the loop instead of
    // waiting.
    while (read(wakeRead_.get(), buffer.data(), buffer.size()) > 0) {
    }
}

bool TerminalSignals::breakPending() const {
    return breakFlag != 0;
}
void TerminalSignals::clearBreak() {
    breakFlag = 0;
}
// Nothing but the constructor clears endFlag, so an end once asked for stays asked for.
bool TerminalSignals::endRequested() const {
    return endFlag != 0;
}
bool TerminalSignals::anythingPending() const {
    return breakFlag != 0 || endFlag != 0 || suspendFlag != 0 || continueFlag != 0 ||
           resizeFlag != 0;
}
bool TerminalSignals::takeResize() {
    return take(resizeFlag);
}
bool TerminalSignals::takeSuspend() {
    return take(suspendFlag);
}
bool TerminalSignals::takeContinue() {
    return take(continueFlag);
}

void TerminalSignals::setToneFd(int fd) {
    toneFd = fd;
}

void TerminalSignals::armCrashRestore(int modesFd, const termios& modes, int outputFd,
                                      std::string_view leaveSequence) {
    // Disarmed while the fields change and armed again last, to keep the handler from half-filled
    // values. Of a leave sequence longer than 256 bytes the first 256 are kept.
    crashRestoreArmed = 0;
    crashRestore.modesFd = modesFd;
    crashRestore.outputFd = outputFd;
    crashRestore.modes = modes;
    crashRestore.leaveLength = std::min(leaveSequence.size(), crashRestore.leave.size());
    std::memcpy(crashRestore.leave.data(), leaveSequence.data(), crashRestore.leaveLength);
    crashRestoreArmed = 1;
}

void TerminalSignals::disarmCrashRestore() {
    crashRestoreArmed = 0;
}

// Stops the process as an unhandled Ctrl-Z would and returns once it is continued. SIGCONT has
// then set continueFlag too, which CursesTerminal::suspend takes away so as not to resume the
// display twice.
void TerminalSignals::suspendProcess() {
    struct sigaction ours {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGTSTP, &defaultAction, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // A blocked SIGTSTP would stay pending, and kill would return with the process still running.
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    kill(getpid(), SIGTSTP);
    // Here once continued.
    sigaction(SIGTSTP, &ours, nullptr);
}

} // namespace amort
