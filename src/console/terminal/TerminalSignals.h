#pragma once

#include <array>
#include <csignal>
#include <cstddef>

namespace amort {

// The signals the real terminal acts on, turned into flags: the handlers only set a flag, stop
// the tone (Ctrl-C must silence the speaker at once) and write a byte to a pipe that the key and
// time waits watch, so a wait wakes up at once. Everything else happens in the program's thread.
//   SIGINT            Ctrl-C, the break key: the pending break
//   SIGTERM, SIGHUP   end the run in an orderly way
//   SIGWINCH          the terminal changed size
//   SIGTSTP           Ctrl-Z: suspend at the next wait
//   SIGCONT           continued (after Ctrl-Z or any stop): redraw
// Installed after the curses library has set up its own handlers, so ours are the ones in force;
// the previous ones come back on destruction. One instance at a time.
class TerminalSignals {
public:
    static constexpr std::size_t handledCount = 6;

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
    // Each returns whether the signal came since the last call, and forgets it.
    bool takeResize();
    bool takeSuspend();
    bool takeContinue();

    // The file the tone generator is driven through, silenced from the break handler (-1: none).
    static void setToneFd(int fd);

    // Stops the process as Ctrl-Z asks (the default action of SIGTSTP); returns once continued.
    void suspendProcess();

private:
    std::array<struct sigaction, handledCount> previous_{};

    void install();
};

} // namespace amort
