#include "console/terminal/TerminalSignals.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/kd.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace amort {

namespace {

constexpr std::array<int, TerminalSignals::handledCount> HANDLED = {SIGINT,   SIGTERM, SIGHUP,
                                                                    SIGWINCH, SIGTSTP, SIGCONT};

// What the handlers may touch: flags of sig_atomic_t and two file descriptors.
volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t endFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t toneFd = -1;
std::array<int, 2> wakePipe = {-1, -1};

void onSignal(int signal) {
    const int savedErrno = errno;
    switch (signal) {
    case SIGINT:
        if (toneFd >= 0) {
            ioctl(toneFd, KIOCSOUND, 0);
        }
        breakFlag = 1;
        break;
    case SIGTERM:
    case SIGHUP:
        endFlag = 1;
        break;
    case SIGWINCH:
        resizeFlag = 1;
        break;
    case SIGTSTP:
        suspendFlag = 1;
        break;
    case SIGCONT:
        continueFlag = 1;
        break;
    default:
        break;
    }
    const char wake = 1;
    // A full pipe already wakes the waits: a failed write loses nothing.
    [[maybe_unused]] const auto written = write(wakePipe[1], &wake, 1);
    errno = savedErrno;
}

bool take(volatile std::sig_atomic_t& flag) {
    if (flag == 0) {
        return false;
    }
    flag = 0;
    return true;
}

void setHandler(int signal, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep the curses output whole; the waits poll, which a signal always ends.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

} // namespace

TerminalSignals::TerminalSignals() {
    if (pipe2(wakePipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create the signal pipe");
    }
    breakFlag = 0;
    endFlag = 0;
    resizeFlag = 0;
    suspendFlag = 0;
    continueFlag = 0;
    install();
}

TerminalSignals::~TerminalSignals() {
    for (std::size_t i = 0; i < HANDLED.size(); ++i) {
        sigaction(HANDLED[i], &previous_[i], nullptr);
    }
    toneFd = -1;
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe = {-1, -1};
}

void TerminalSignals::install() {
    for (std::size_t i = 0; i < HANDLED.size(); ++i) {
        setHandler(HANDLED[i], &previous_[i]);
    }
}

int TerminalSignals::wakeFd() const {
    return wakePipe[0];
}

void TerminalSignals::drain() {
    std::array<char, 64> buffer{};
    while (read(wakePipe[0], buffer.data(), buffer.size()) > 0) {
    }
}

bool TerminalSignals::breakPending() const {
    return breakFlag != 0;
}
void TerminalSignals::clearBreak() {
    breakFlag = 0;
}
bool TerminalSignals::endRequested() const {
    return endFlag != 0;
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

void TerminalSignals::suspendProcess() {
    struct sigaction ours {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGTSTP, &defaultAction, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    kill(getpid(), SIGTSTP);
    // Here once continued.
    sigaction(SIGTSTP, &ours, nullptr);
}

} // namespace amort
