#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace amort {

// Where the 25 x 80 screen goes on a terminal of a given size. Larger: centred, with the border
// colour in the margin; 24 rows: rows 1 to 24 (row 25 is rarely used and the program is still
// usable); smaller: not shown at all, a request to enlarge the terminal instead.
struct ScreenLayout {
    bool fits = false;
    int top = 0;     // terminal row (0-based) of the first screen row shown
    int left = 0;    // terminal column (0-based) of screen column 1
    int lastRow = 0; // the last screen row shown, 24 or 25
    friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

ScreenLayout layoutFor(int terminalRows, int terminalColumns);

// Whether screen position (row, column) is on the terminal under `layout`.
bool isShown(const ScreenLayout& layout, int row, int column);

// `text` as lines of at most `width` characters, broken at blanks; a word longer than a line is
// broken where the line ends.
std::vector<std::string> wrapAtWords(std::string_view text, int width);

} // namespace amort
