#pragma once

#include "console/Terminal.h"
#include "console/printer/WaitInterruptions.h"
#include "system/Settings.h"

#include <memory>

namespace amort {

// The real terminal the program runs in (standard input and output), for the program's main:
// drawn through wide-character curses, keys read raw and decoded to PC keys, Ctrl-C as the break
// key, Ctrl-Z, resizes, SIGTERM and SIGHUP handled. Throws std::runtime_error when there is no
// usable terminal. Destroying it without finish() still gives the terminal back. Its
// interruptions are the same signals, for the printer's waits: SIGTERM, SIGHUP and the like end
// such a wait as the run's end, Ctrl-C as the break. Caps Lock is read as `settings` say.
class RealTerminal : public Terminal, public WaitInterruptions {};
std::unique_ptr<RealTerminal> openRealTerminal(const Settings& settings);

} // namespace amort
