#include "system/StopSignals.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace amort {

namespace {

// The signals a user or a service manager sends to end a program in order: the terminal's
// Ctrl-C, kill's default, the terminal's hang-up.
constexpr std::array<int, 3> stopSignals = {SIGINT, SIGTERM, SIGHUP};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

std::atomic<bool> requested{false};
std::atomic<int> received{0};
// The self-pipe: the handler writes a byte, a poll on the read end wakes. Both ends non-blocking,
// so that the handler never waits on a full pipe.
std::array<int, 2> wakeUp = {-1, -1};

extern "C" void recordStopSignal(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);
    requested.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t put = ::write(wakeUp[1], &byte, 1);
}

// A descriptor above the standard three: with standard input closed, the pipe would otherwise
// become "standard input".
int aboveStandardDescriptors(int descriptor) {
    constexpr int firstFree = 3;
    if (descriptor >= firstFree) {
        return descriptor;
    }
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, firstFree);
    ::close(descriptor);
    return moved;
}

} // namespace

void catchStopSignals() {
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    for (int& end : wakeUp) {
        end = aboveStandardDescriptors(end);
    }
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read or a wait that the signal interrupts returns, and looks at the flag.
    action.sa_flags = SA_RESETHAND;
    for (const int signal : stopSignals) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

const std::atomic<bool>& stopRequested() {
    return requested;
}

int stopSignal() {
    return received.load();
}

int stopSignalDescriptor() {
    return wakeUp[0];
}

void endByStopSignal() {
    const int signal = stopSignal();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal); // not reached: the default action of the three ends the process
}

} // namespace amort
