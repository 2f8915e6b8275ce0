/*
 * Checks how the PC screen is placed on terminals of various sizes, how the request to enlarge is
 * wrapped, and how a screen becomes plain UTF-8 text. The layout tests compare results with tables
 * of sizes. The transcript tests write to a TextScreen first, and the place where they leave the
 * cursor decides which rows screenTranscript can return.
 */
#include "console/screen/ScreenLayout.h"
#include "console/screen/ScreenTranscript.h"
#include "console/screen/TextScreen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

TEST(TerminalLayout, TheEnlargeRequestWrapsAtBlanks) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // The first line is 14 characters, so width 14 just holds it and 13 moves "enlarge" down. A
    // word longer than the width is cut: "80x24" at 4 gives "80x2" and "4". Empty text gives no
    // lines, not one empty line.
    const Case cases[] = {
        {"Please enlarge this terminal", 80, {"Please enlarge this terminal"}},
        {"Please enlarge this terminal", 14, {"Please enlarge", "this terminal"}},
        {"Please enlarge this terminal", 15, {"Please enlarge", "this terminal"}},
        {"Please enlarge this terminal", 13, {"Please", "enlarge this", "terminal"}},
        {"at least 80x24", 4, {"at", "leas", "t", "80x2", "4"}},
        {"one", 3, {"one"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapAtWords(c.text, c.width), c.lines) << c.text << " at " << c.width;
    }
}

TEST(TerminalLayout, PlacesTheScreenByTerminalSize) {
    struct Case {
        int rows;
        int columns;
        ScreenLayout layout;
    };
    // Spare space is halved and rounded down: 30x100 gives offsets 2 and 10, while 26x81 gives 0
    // and 0. With 24 rows the last one is given up; below 24 rows or 80 columns nothing is shown.
    const Case cases[] = {
        {25, 80, {true, 0, 0, 25}},
        {30, 100, {true, 2, 10, 25}},
        {26, 81, {true, 0, 0, 25}},
        {24, 80, {true, 0, 0, 24}},
        {24, 120, {true, 0, 20, 24}},
        {23, 80, {}},
        {25, 79, {}},
        {10, 40, {}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layoutFor(c.rows, c.columns), c.layout) << c.rows << "x" << c.columns;
    }
}

TEST(TerminalLayout, Row25IsNotShownOn24Rows) {
    EXPECT_TRUE(isShown(layoutFor(24, 80), 24, 80));
    EXPECT_FALSE(isShown(layoutFor(24, 80), 25, 1));
    EXPECT_TRUE(isShown(layoutFor(25, 80), 25, 80));
    EXPECT_FALSE(isShown(layoutFor(20, 60), 1, 1));
}

class ScreenTranscriptTest : public ::testing::Test {
protected:
    TextScreen screen;
    void writeLine(const Text& text) {
        screen.writeText(text);
        screen.endLine();
    }
};

TEST_F(ScreenTranscriptTest, RowsDownToTheCursorWithoutTrailingBlanks) {
    // The text starts on row 3, yet no newlines are expected before it: blank rows above the first
    // text are dropped too.
    screen.moveCursor(3, 1);
    writeLine("Division by zero in line 510");
    screen.endLine();
    EXPECT_EQ(screenTranscript(screen), "Division by zero in line 510\n");
}

TEST_F(ScreenTranscriptTest, KeepsInnerBlankRowsAndDrawsGlyphs) {
    writeLine(Text("\xc9\xcd\xbb"));
    screen.endLine();
    writeLine("*Break*");
    EXPECT_EQ(screenTranscript(screen), "\u2554\u2550\u2557\n\n*Break*\n");
}

TEST_F(ScreenTranscriptTest, ControlCodesComeOutAsGlyphsNeverAsBytes) {
    screen.putChar(27);
    screen.putChar(1);
    screen.endLine();
    EXPECT_EQ(screenTranscript(screen), "\u2190\u263A\n");
}

TEST_F(ScreenTranscriptTest, RowsBelowTheCursorAreLeftOut) {
    screen.moveCursor(10, 1);
    screen.writeText("below");
    // Writing "above" leaves the cursor on row 3, so row 10 is out of reach although it holds
    // text.
    screen.moveCursor(2, 1);
    writeLine("above");
    EXPECT_EQ(screenTranscript(screen), "above\n");
}

TEST_F(ScreenTranscriptTest, BlankScreenGivesNothing) {
    screen.moveCursor(25, 80);
    EXPECT_EQ(screenTranscript(screen), "");
}

} // namespace
} // namespace amort
