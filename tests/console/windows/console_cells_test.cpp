// The text screen as the Windows console's cells.
#include "console/windows/ConsoleCells.h"
#include "numeric/Text.h"

#include <gtest/gtest.h>

namespace amort {
namespace {

constexpr int blue = 1;
constexpr int yellow = 14;
// A colour plus 16 is the same colour blinking, so this is 30.
constexpr int blinkingYellow = yellow + 16;

// Gives the tests one common start: a cleared cell is yellow on blue, attribute 0x1e, with the
// background 1 in the high four bits and the foreground 14 in the low four.
TextScreen colouredScreen() {
    TextScreen screen;
    screen.selectTextMode();
    screen.setColours(yellow, blue, blue);
    screen.clearScreen();
    return screen;
}

TEST(ConsoleCells, An80By25WindowHoldsTheScreenCellForCell) {
    TextScreen screen = colouredScreen();
    screen.moveCursor(2, 3);
    screen.writeText(Text("\x01\xc9\xcd"));
    const std::vector<ConsoleCell> cells = consoleCellsOf(screen, 25, 80);
    ASSERT_EQ(cells.size(), 25U * 80U);
    const auto at = [&](int row, int column) {
        // Screen positions count from 1 and the cells from 0, row by row: (2, 3) is cell 82.
        return cells[(row - 1) * 80 + column - 1];
    };
    EXPECT_EQ(at(2, 3), (ConsoleCell{u'\u263a', 0x1e}));
    EXPECT_EQ(at(2, 4), (ConsoleCell{u'\u2554', 0x1e}));
    EXPECT_EQ(at(2, 5), (ConsoleCell{u'\u2550', 0x1e}));
    EXPECT_EQ(at(25, 80), (ConsoleCell{u' ', 0x1e}));
}

TEST(ConsoleCells, BlinkIsLeftOutOfTheAttribute) {
    TextScreen screen = colouredScreen();
    screen.setColours(blinkingYellow);
    screen.writeText(Text("A"));
    // Colour 30 loses its 16 and leaves 14 on background 1. In a console attribute the top bit
    // brightens the background, so blink must not reach it.
    EXPECT_EQ(consoleCellsOf(screen, 25, 80).front(), (ConsoleCell{u'A', 0x1e}));
}

TEST(ConsoleCells, ALargerWindowCentresTheScreenInTheBorderColour) {
    TextScreen screen = colouredScreen();
    screen.setColours(yellow, blue, 4);
    screen.writeText(Text("A"));
    const std::vector<ConsoleCell> cells = consoleCellsOf(screen, 35, 100);
    ASSERT_EQ(cells.size(), 35U * 100U);
    // Border colour 4 becomes the background of a blank: 4 x 16 = 0x40.
    EXPECT_EQ(cells.front(), (ConsoleCell{u' ', 0x40}));
    // Half the spare room lies before the screen: (35 - 25) / 2 = 5 rows and (100 - 80) / 2 = 10
    // columns.
    EXPECT_EQ(cells[5 * 100 + 10], (ConsoleCell{u'A', 0x1e}));
    // The A leaves the cursor at row 1, column 2, which is (0, 1) from 0 and (5, 11) with the
    // margins.
    EXPECT_EQ(consoleCursorOf(screen, 35, 100), (ConsolePosition{5, 11}));
}

TEST(ConsoleCells, ASmallerWindowShowsTheTopLeftOfTheScreen) {
    TextScreen screen = colouredScreen();
    screen.moveCursor(20, 70);
    screen.writeText(Text("Z"));
    const std::vector<ConsoleCell> cells = consoleCellsOf(screen, 20, 60);
    ASSERT_EQ(cells.size(), 20U * 60U);
    // The last cell is the screen's row 20, column 60, so the Z at column 70 lies outside the
    // window.
    EXPECT_EQ(cells.back(), (ConsoleCell{u' ', 0x1e}));
    // The cursor at column 71 is held at the window's last column, 59 from 0; row 20 still fits as
    // 19.
    EXPECT_EQ(consoleCursorOf(screen, 20, 60), (ConsolePosition{19, 59}));
}

} // namespace
} // namespace amort
