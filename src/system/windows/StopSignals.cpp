#include "system/StopSignals.h"

#include <csignal>
#include <windows.h>

namespace amort {

namespace {

// The exit code of a console program that Ctrl-C ended, as Windows gives it without a handler.
constexpr UINT endedByControlC = 0xC000013AU;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler shares only lock-free atomics with the program");

std::atomic<bool> requested{false};
std::atomic<int> received{0};

bool endsTheSession(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Runs on a thread of its own that the system starts. Ctrl-C and Ctrl-Break are SIGINT, the end
// of the console or the session SIGTERM. A second one is left to the system, which ends the
// process at once. The system ends the process when the handler of a closing console returns,
// so that one keeps it until the program is done (or the system's few seconds are over).
BOOL WINAPI recordStop(DWORD event) {
    if (requested.exchange(true)) {
        return FALSE;
    }
    received.store(endsTheSession(event) ? SIGTERM : SIGINT);
    if (endsTheSession(event)) {
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

void catchStopSignals() {
    ::SetConsoleCtrlHandler(recordStop, TRUE);
}

const std::atomic<bool>& stopRequested() {
    return requested;
}

int stopSignal() {
    return received.load();
}

// No descriptor wakes here: a read that waits for input sees the request when it returns.
int stopSignalDescriptor() {
    return -1;
}

void endByStopSignal() {
    ::ExitProcess(endedByControlC);
}

} // namespace amort
