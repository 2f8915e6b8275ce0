#include "console/windows/ConsoleCells.h"

#include "console/screen/Cp437.h"
#include "console/screen/ScreenLayout.h"

#include <algorithm>

namespace amort {

namespace {

constexpr std::uint8_t withoutBlink = 0x7f;
constexpr int backgroundShift = 4;
constexpr int colourCount = 16;

// The screen's place on the window: the layout of every terminal, or the top left corner when the
// window is too small for it.
ScreenLayout placeOn(int rows, int columns) {
    const ScreenLayout layout = layoutFor(rows, columns);
    if (layout.fits) {
        return layout;
    }
    return {true, 0, 0, std::min(rows, TextScreen::rows)};
}

ConsoleCell cellOf(const Cell& cell) {
    // Every glyph of the code page is in the Basic Multilingual Plane: one UTF-16 unit.
    return {static_cast<char16_t>(cp437Glyph(cell.code)),
            static_cast<std::uint16_t>(cell.attribute & withoutBlink)};
}

} // namespace

std::vector<ConsoleCell> consoleCellsOf(const TextScreen& screen, int rows, int columns) {
    const int margin = (screen.displayedBorder() % colourCount) << backgroundShift;
    std::vector<ConsoleCell> cells(static_cast<std::size_t>(std::max(rows, 0)) *
                                       static_cast<std::size_t>(std::max(columns, 0)),
                                   ConsoleCell{u' ', static_cast<std::uint16_t>(margin)});
    const ScreenLayout layout = placeOn(rows, columns);
    for (int row = 1; row <= layout.lastRow; ++row) {
        const int windowRow = layout.top + row - 1;
        for (int column = 1; column <= TextScreen::columns; ++column) {
            const int windowColumn = layout.left + column - 1;
            if (windowColumn < columns) {
                const std::size_t index = static_cast<std::size_t>(windowRow) * columns +
                                          static_cast<std::size_t>(windowColumn);
                cells[index] = cellOf(screen.cell(row, column));
            }
        }
    }
    return cells;
}

ConsolePosition consoleCursorOf(const TextScreen& screen, int rows, int columns) {
    const ScreenLayout layout = placeOn(rows, columns);
    return {layout.top + std::min(screen.cursorRow(), layout.lastRow) - 1,
            std::min(layout.left + screen.cursorColumn() - 1, std::max(columns - 1, 0))};
}

} // namespace amort
