#pragma once

#include "console/Terminal.h"

#include <memory>

namespace amort {

// The terminal of the web page: the screen drawn into the page's xterm.js terminal, keys from
// the page's key events (Ctrl-C as the break), tones through Web Audio, Caps Lock as the key
// events report it. Its waits return to the browser until a key or the time comes (Asyncify).
// There is one, for the page's one run at a time.
std::unique_ptr<Terminal> openBrowserTerminal();

} // namespace amort
