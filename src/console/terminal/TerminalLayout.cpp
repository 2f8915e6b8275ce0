/*
 * Centres the 25 x 80 screen in the terminal and tells which of its cells, counted from 1, are
 * shown.
 */
#include "console/terminal/TerminalLayout.h"

#include "console/TextScreen.h"

namespace amort {

namespace {
constexpr int SMALLEST_ROWS = TextScreen::rows - 1;
} // namespace

ScreenLayout layoutFor(int terminalRows, int terminalColumns) {
    if (terminalRows < SMALLEST_ROWS || terminalColumns < TextScreen::columns) {
        return {};
    }
    // At 24 rows the last screen row is given up; at 30 x 100 all 25 show, with 2 rows above and
    // 10 columns to the left.
    const int shownRows = terminalRows < TextScreen::rows ? SMALLEST_ROWS : TextScreen::rows;
    return {true, (terminalRows - shownRows) / 2, (terminalColumns - TextScreen::columns) / 2,
            shownRows};
}

bool isShown(const ScreenLayout& layout, int row, int column) {
    return layout.fits && row >= 1 && row <= layout.lastRow && column >= 1 &&
           column <= TextScreen::columns;
}

} // namespace amort
