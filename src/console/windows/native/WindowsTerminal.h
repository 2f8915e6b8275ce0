#pragma once

#include "console/Terminal.h"
#include "console/printer/WaitInterruptions.h"

#include <memory>
#include <optional>
#include <string>

namespace amort {

// The Windows console the program runs in, for its main: a screen buffer of its own (the
// user's comes back at every end, a crash included), keys read as console events, Ctrl-C and
// Ctrl-Break as the break, closing the window, log-off and shutdown as the orderly end, tones
// with Beep, the real Caps Lock (`capsLockSetting` "on": taken as on, never waited for). Throws
// std::runtime_error when standard input is not a console. It is also what a printer's wait
// watches (WaitInterruptions): the console's input, where Ctrl-C comes as a key, and its control
// events, so that the break and the orderly end reach a wait for the printer.
class ConsoleTerminal : public Terminal, public WaitInterruptions {};
std::unique_ptr<ConsoleTerminal>
openWindowsTerminal(const std::optional<std::string>& capsLockSetting);

} // namespace amort
