#pragma once

#include "system/FileDescriptor.h"

#include <csignal>
#include <string_view>
#include <termios.h>
#include <utility>
#include <vector>

namespace amort {

// What each signal does while the terminal is the program's. The handlers only set a flag, stop
// the tone (Ctrl-C must silence the speaker at once) and write a byte to a pipe that the key and
// time waits (and the printer's waits) watch, so a wait wakes up at once. Everything else happens
// in the program's thread. The one exception is a crash, see below.
//   breakKey   SIGINT (Ctrl-C): the pending break
//   endRun     SIGTERM, SIGHUP, and every other signal that would end the process without the
//              terminal being given back (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
//              SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, the real-time signals): the orderly end. So
//              SIGQUIT leaves no core file behind either.
//   resize     SIGWINCH: the terminal changed size
//   suspend    SIGTSTP (Ctrl-Z): suspend at the next wait
//   resumed    SIGCONT (after Ctrl-Z or any stop): redraw
//   ignored    SIGPIPE, SIGXFSZ: a write to a reader that went away, or beyond the file size
//              limit, fails with its error (EPIPE, EFBIG), which the printer reports
//   crash      SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT: the terminal's modes
//              from before the program are written back and full-screen mode is left, with
//              async-signal-safe calls only, then the signal ends the process as it would have
//              (core file and all)
// Installed after the curses library has set up its own handlers, so ours are the ones in force;
// the previous ones come back on destruction. One instance at a time.
class TerminalSignals {
public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable whenever a signal has come since the last drain.
    int wakeFd() const;
    void drain();

    bool breakPending() const;
    void clearBreak();
    bool endRequested() const;
    // Whether any signal that a wait acts on has come and not been taken yet (the break, the end,
    // a suspend, a resume, a resize), from the flags alone: no system call.
    bool anythingPending() const;
    // Each returns whether the signal came since the last call, and forgets it.
    bool takeResize();
    bool takeSuspend();
    bool takeContinue();

    // The file the tone generator is driven through, silenced from the break handler (-1: none).
    static void setToneFd(int fd);

    // What a crash gives back to the terminal: `modes` (set on `modesFd`) are those it had before
    // the program took it, `leaveSequence` (written to `outputFd`) the bytes that leave
    // full-screen mode; a sequence longer than 256 bytes is cut.
    static void armCrashRestore(int modesFd, const termios& modes, int outputFd,
                                std::string_view leaveSequence);
    // The terminal has been given back in order: a crash from now on has nothing to restore.
    static void disarmCrashRestore();

    // Stops the process as Ctrl-Z asks (the default action of SIGTSTP); returns once continued.
    void suspendProcess();

private:
    FileDescriptor wakeRead_;
    FileDescriptor wakeWrite_;
    std::vector<std::pair<int, struct sigaction>> previous_;

    void install();
};

} // namespace amort
