#pragma once

#include "console/screen/TextScreen.h"

#include <cstdint>
#include <vector>

namespace amort {

// One cell of the Windows console (CHAR_INFO) in plain types: the glyph in UTF-16 and the
// attribute word, whose low byte has the PC's layout (foreground in bits 0 to 3, background in
// bits 4 to 6), so the PC attribute passes as it is. The PC's blink bit (7) is the console's
// bright background, which it shows instead of blinking: the bit is left out.
struct ConsoleCell {
    char16_t glyph = u' ';
    std::uint16_t attributes = 0x07;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The console's cells for `screen` on a window of `rows` x `columns`: the 25 x 80 screen centred
// as on any terminal (ScreenLayout), the margin in the border colour; on a window too small for
// the screen, the top-left part of it, so that something is shown while the user enlarges it.
// Row by row from the top, `rows * columns` cells.
std::vector<ConsoleCell> consoleCellsOf(const TextScreen& screen, int rows, int columns);

// Where the cursor goes on that window (0-based), when the screen shows it.
struct ConsolePosition {
    int row = 0;
    int column = 0;
    friend bool operator==(const ConsolePosition&, const ConsolePosition&) = default;
};
ConsolePosition consoleCursorOf(const TextScreen& screen, int rows, int columns);

} // namespace amort
