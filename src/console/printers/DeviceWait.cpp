/*
 * Waits for a descriptor under a deadline and writes to a device without letting a broken pipe or
 * a file size limit raise a signal in the program. writeWithTimeout drives both parts: it tries a
 * write first and waits only when the descriptor would block. End requests leave these functions
 * as exceptions from endRunIfAsked.
 */
#include "console/printers/DeviceWait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace amort {

namespace {

constexpr std::array<int, 2> signalsHeldBack = {SIGPIPE, SIGXFSZ};

// Rounds up, so 0.3 ms left gives 1 and 0 comes only once the deadline is reached. Rounding down
// would report a timeout early.
int millisecondsUntil(DeviceDeadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

DeviceWaitEnd waitForDevice(int descriptor, short events, DeviceDeadline deadline,
                            WaitInterruptions* interruptions) {
    for (;;) {
        if (interruptions != nullptr) {
            interruptions->endRunIfAsked();
        }
        const int left = millisecondsUntil(deadline);
        if (left == 0) {
            return DeviceWaitEnd::timedOut;
        }
        const int wake = interruptions == nullptr ? -1 : interruptions->wakeDescriptor();
        std::array<pollfd, 2> watched = {{{descriptor, events, 0}, {wake, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), left);
        // Any other poll failure is answered as ready, so that the caller's own read or write
        // meets the error and reports it.
        if (ready < 0 && errno != EINTR) {
            return DeviceWaitEnd::ready;
        }
        // An error or hang-up counts as ready too. If only the wake descriptor fired, the loop
        // goes round to endRunIfAsked, with the deadline unchanged.
        if (ready > 0 && watched[0].revents != 0) {
            return DeviceWaitEnd::ready;
        }
    }
}

ssize_t writeHoldingBackSignals(int descriptor, std::span<const std::uint8_t> bytes) {
    sigset_t heldBack;
    sigemptyset(&heldBack);
    for (const int signal : signalsHeldBack) {
        sigaddset(&heldBack, signal);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &heldBack, &previous);
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    const int error = errno;
    if (written < 0) {
        // Only what this write raised is discarded: a signal that was blocked before stays.
        for (const int signal : signalsHeldBack) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            sigset_t pending;
            sigpending(&pending);
            // This must happen before the old mask returns, or the pending signal would be
            // delivered then. The zero timeout takes it without waiting.
            if (sigismember(&previous, signal) == 0 && sigismember(&pending, signal) == 1) {
                const timespec noWait{};
                sigtimedwait(&one, nullptr, &noWait);
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The calls above may change errno, and the caller decides by the error of the write.
    errno = error;
    return written;
}

// The timeout bounds the time without progress, not the whole write: if 1000 of 4096 bytes go
// through, a full timeout starts for the other 3096. `taken` is added to, never reset, and stays
// correct when an interruption throws.
int writeWithTimeout(int descriptor, std::span<const std::uint8_t> bytes,
                     std::chrono::milliseconds timeout, WaitInterruptions* interruptions,
                     std::size_t& taken) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t written = writeHoldingBackSignals(descriptor, bytes);
        if (written > 0) {
            const auto count = static_cast<std::size_t>(written);
            taken += count;
            bytes = bytes.subspan(count);
            deadline = std::chrono::steady_clock::now() + timeout;
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        if (error == EINTR) {
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return error;
        }
        if (waitForDevice(descriptor, POLLOUT, deadline, interruptions) ==
            DeviceWaitEnd::timedOut) {
            return ETIMEDOUT;
        }
    }
    return 0;
}

} // namespace amort
