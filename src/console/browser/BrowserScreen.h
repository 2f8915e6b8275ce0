#pragma once

#include "console/screen/TextScreen.h"

#include <array>
#include <cstdint>
#include <string>

namespace amort {

// One of the sixteen colours of the PC text display as red, green and blue.
struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The PC's sixteen colours in its own order (0 black, 1 blue, ..., 6 brown, ..., 15 white).
RgbColour pcColour(int colour);
// The colour as CSS writes it ("#0000aa"), for the margin around the screen.
std::string cssColour(RgbColour colour);

// The output that makes an 80x25 xterm.js terminal show `now` when it shows `before` (null:
// whatever it shows, so everything is drawn): only the cells that changed, each in its colours as
// 24-bit colour, its code page 437 glyph in UTF-8, then the cursor (hidden, or a blinking
// underline, or a blinking block in insert mode) at its place.
std::string screenUpdate(const TextScreen* before, const TextScreen& now);

} // namespace amort
