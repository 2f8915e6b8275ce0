#pragma once

#include "console/keys/Key.h"
#include "console/screen/TextScreen.h"
#include "numeric/Today.h"

#include <chrono>
#include <optional>

namespace amort {

// How a run ended, for the terminal's last act.
enum class RunEnding {
    orderly, // the user left: leave a clean terminal
    fatal,   // a fatal error report: keep it readable after the program has ended
    broken,  // "*Break*": likewise
};

// Where the screen is shown and keys, time and sound come from. Two back ends: the real terminal
// (CursesTerminal) and the headless one for tests (HeadlessTerminal). nextKey and waitUntil throw
// EndRequested (console/RunEnd.h) when the system asks the run to end (SIGTERM, SIGHUP).
class Terminal {
public:
    using Micros = std::chrono::microseconds;

    virtual ~Terminal() = default;

    // Shows the screen: draws only what changed since the last call. The console calls it only
    // when the program is about to wait (key poll, key wait, tone wait, end of the run).
    virtual void present(const TextScreen& screen) = 0;
    // The next key, waiting up to `timeout` for one (0: do not wait); nullopt when none came.
    // Returns early, with nullopt, when a break arrives.
    virtual std::optional<Key> nextKey(Micros timeout) = 0;
    virtual bool capsLockOn() = 0;
    // Monotonic time since the terminal started.
    virtual Micros now() = 0;
    // Waits until `time` (now() or later); returns early when a break arrives.
    virtual void waitUntil(Micros time) = 0;
    // Tones: the console's sound queue decides when; the terminal only starts and stops them.
    virtual void startTone(int hertz) = 0;
    virtual void stopTone() = 0;
    // The pending break (Ctrl-C at any moment): set by the terminal, cleared by clearBreak.
    virtual bool breakPending() = 0;
    virtual void clearBreak() = 0;
    virtual CivilDate today() = 0;
    // The last act of a run: restores the terminal. After a fatal error or a break the report in
    // `screen` stays readable once the program has ended.
    virtual void finish(const TextScreen& screen, RunEnding ending) = 0;
};

} // namespace amort
