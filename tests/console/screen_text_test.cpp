/*
 * Pins down the cell screen without any terminal: where text lands, how the cursor wraps, when
 * rows scroll, how colours become attributes and which values are refused. Most tests place the
 * cursor, do one thing and then read back cells and cursor, both counted from 1. Text goes through
 * writeText, which applies the fit rule and expands tabs, while putChar takes one code at a time.
 * Both can run past column 80, and the line end this causes may scroll rows 1 to 24.
 */
#include "console/screen/TextScreen.h"
#include "numeric/Fault.h"
#include "support/faults.h"

#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

std::string rowString(const TextScreen& screen, int row) {
    return screen.rowText(row).bytes();
}

// A screen with a recognisable letter on every row, so that scrolls show.
TextScreen letteredScreen() {
    TextScreen screen;
    // Row 1 gets A, row 24 X and row 25 Y. Writing in column 1 leaves the cursor in column 2, so
    // filling the bottom row does not scroll.
    for (int row = 1; row <= TextScreen::rows; ++row) {
        screen.moveCursor(row, 1);
        screen.putChar('A' + row - 1);
    }
    return screen;
}

// One text written from row 5. Fit::apply moves a text that is too long for the rest of the row to
// the next row before its first character; Fit::none lets it run over the edge.
struct FitCase {
    const char* name;
    int startColumn;
    std::string text;
    Fit fit;
    int firstRow; // where the first character lands
    int firstColumn;
    int endRow; // the cursor afterwards
    int endColumn;
};

// The room left is 81 minus the start column. From 71 that is ten, so ten characters just fit and
// the cursor wraps to row 6. From 69 it is twelve, so without fit the thirteenth character spills
// over and the cursor ends in column 2. A text that starts in column 1 gains nothing by moving, so
// 100 characters fill row 5 and 20 columns of row 6.
const FitCase fitCases[] = {
    {"one character at column 80", 80, "X", Fit::apply, 5, 80, 6, 1},
    {"ten characters with six left", 75, "0123456789", Fit::apply, 6, 1, 6, 11},
    {"ten characters with ten left", 71, "0123456789", Fit::apply, 5, 71, 6, 1},
    {"thirteen characters at 69 without fit", 69, "1234567890123", Fit::none, 5, 69, 6, 2},
    {"thirteen characters at 69 with fit", 69, "1234567890123", Fit::apply, 6, 1, 6, 14},
    {"empty text at 70", 70, "", Fit::apply, 5, 70, 5, 70},
    {"long text from column 1 wraps", 1, std::string(100, 'w'), Fit::apply, 5, 1, 6, 21},
};

TEST(ScreenFitRule, PlacesTextAndCursorAsTheRuleSays) {
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(c.name);
        TextScreen screen;
        screen.moveCursor(5, c.startColumn);
        screen.writeText(Text(c.text), c.fit);
        // An empty text has no first character to look for; only the cursor is checked.
        if (!c.text.empty()) {
            EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn).code, c.text[0]);
        }
        EXPECT_EQ(screen.cursorRow(), c.endRow);
        EXPECT_EQ(screen.cursorColumn(), c.endColumn);
    }
}

TEST(ScreenFitRule, MoneyFigureWithoutFitContinuesOnTheNextRow) {
    TextScreen screen;
    screen.moveCursor(5, 69);
    screen.writeText("1234567890123", Fit::none);
    // The string counts from 0, so index 68 is column 69.
    EXPECT_EQ(rowString(screen, 5).substr(68), "123456789012");
    EXPECT_EQ(screen.cell(6, 1).code, '3');
}

TEST(ScreenFitRule, EmptyTextThenEndLineGivesAnEmptyLine) {
    TextScreen screen;
    screen.moveCursor(3, 1);
    screen.writeText("");
    screen.endLine();
    EXPECT_EQ(rowString(screen, 3), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 4);
}

struct TabCase {
    int startColumn;
    std::string text;
    int endColumn;
};

TEST(ScreenWriteText, TabWritesBlanksToTheNextStop) {
    // Stops stand at columns 9, 17 and so on up to 73. From 73 the next one would be 81, so the
    // blanks fill the row and the cursor wraps to column 1. In the last case the a takes column 3,
    // the tab runs from 4 to 9 and the b leaves the cursor at 10.
    const TabCase cases[] = {{1, "\t", 9},   {8, "\t", 9},  {9, "\t", 17},
                             {70, "\t", 73}, {73, "\t", 1}, {3, "a\tb", 10}};
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.startColumn);
        TextScreen screen;
        screen.moveCursor(2, c.startColumn);
        screen.putChar('#'); // the blanks must overwrite what stands there
        // Writing the mark moved the cursor on, so it has to be put back.
        screen.moveCursor(2, c.startColumn);
        screen.writeText(Text(c.text), Fit::none);
        EXPECT_EQ(screen.cursorColumn(), c.endColumn);
        EXPECT_NE(screen.cell(2, c.startColumn).code, '#');
    }
}

TEST(ScreenEndLine, MovesDownToRow24ThenScrollsRowsOneTo24) {
    TextScreen screen = letteredScreen();
    screen.moveCursor(23, 5);
    screen.endLine();
    EXPECT_EQ(screen.cursor(), (ScreenPosition{24, 1}));
    EXPECT_EQ(screen.cell(1, 1).code, 'A');

    // Both bottom rows give the same result: rows 1 to 24 move up by one, row 25 stays, and the
    // cursor goes to row 24. So the X of row 24 turns up on 23 and the Y is still on 25.
    for (const int row : {24, 25}) {
        SCOPED_TRACE(row);
        TextScreen scrolled = letteredScreen();
        scrolled.setColours(7, 1);
        scrolled.moveCursor(row, 40);
        scrolled.endLine();
        EXPECT_EQ(scrolled.cursor(), (ScreenPosition{24, 1}));
        EXPECT_EQ(scrolled.cell(1, 1).code, 'B');
        EXPECT_EQ(scrolled.cell(23, 1).code, 'X');
        // The row that comes free is filled in the colours in force, here 7 on 1, not in those of
        // the old text.
        EXPECT_EQ(scrolled.cell(24, 1), (Cell{' ', 0x17}));
        EXPECT_EQ(scrolled.cell(25, 1).code, 'Y');
        EXPECT_EQ(scrolled.scrollCount(), 1);
    }
}

TEST(ScreenEndLine, WritingIntoColumn80OfRow25ScrollsAndStaysOnRow24) {
    TextScreen screen = letteredScreen();
    screen.moveCursor(25, 80);
    screen.putChar('z');
    // The character is stored before the wrap scrolls, and row 25 does not take part in the
    // scroll, so it is still there.
    EXPECT_EQ(screen.cell(25, 80).code, 'z');
    EXPECT_EQ(screen.cursor(), (ScreenPosition{24, 1}));
    EXPECT_EQ(screen.cell(1, 1).code, 'B');
}

struct TabToCase {
    int startColumn;
    int target;
    int endRow;
    int endColumn;
};

TEST(ScreenTabTo, WritesBlanksUpToTheColumnOrOnTheNextRow) {
    // Targets above 80 are reduced by whole rows, so 168 becomes 8 and 81 becomes 1; those below 1
    // count as 1. If the resulting column lies left of the cursor, it is taken on the next row:
    // from 12 to 8 ends at row 4, column 8. A target equal to the current column moves nothing.
    const TabToCase cases[] = {{5, 8, 3, 8},  {8, 8, 3, 8},   {12, 8, 4, 8},
                               {5, 0, 4, 1},  {1, 1, 3, 1},   {5, 81, 4, 1},
                               {5, -7, 4, 1}, {1, 80, 3, 80}, {3, 168, 3, 8}};
    for (const TabToCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startColumn << " to " << c.target);
        TextScreen screen;
        screen.moveCursor(3, 1);
        screen.writeText(Text(std::string(80, '#')), Fit::none); // row 3 full, cursor at row 4
        screen.writeText(Text(std::string(80, '#')), Fit::none); // row 4 full
        screen.moveCursor(3, c.startColumn);
        screen.tabTo(c.target);
        EXPECT_EQ(screen.cursor(), (ScreenPosition{c.endRow, c.endColumn}));
        // On the same row the blanks begin at the old cursor; after a change of row they begin at
        // column 1.
        const int firstBlank = c.endRow == 3 ? c.startColumn : 1;
        for (int column = firstBlank; column < c.endColumn; ++column) {
            EXPECT_EQ(screen.cell(c.endRow, column).code, ' ') << column;
        }
        // The target column itself is not blanked, so its mark must survive.
        EXPECT_EQ(screen.cell(c.endRow, c.endColumn).code, '#');
    }
}

TEST(ScreenPutChar, ControlCodesActAndOtherCodesAreGlyphs) {
    TextScreen screen;
    int bells = 0;
    screen.setBellHandler([&] { ++bells; });
    screen.moveCursor(5, 10);
    // Code 7 calls the handler and neither moves the cursor nor leaves a glyph.
    screen.putChar(7);
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{5, 10}));
    EXPECT_EQ(screen.cell(5, 10).code, ' ');

    // Codes 28 and 29 step the cursor right and left. They cross row ends in both directions, but
    // a step left from the top left corner stays there.
    screen.putChar(28);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{5, 11}));
    screen.putChar(29);
    screen.putChar(29);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{5, 9}));
    screen.moveCursor(5, 1);
    screen.putChar(29);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{4, 80}));
    screen.putChar(28);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{5, 1}));
    screen.moveCursor(1, 1);
    screen.putChar(29);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));

    // Line feed and carriage return each do a full line end, to column 1 of the next row.
    for (const int code : {10, 13}) {
        screen.moveCursor(7, 30);
        screen.putChar(code);
        EXPECT_EQ(screen.cursor(), (ScreenPosition{8, 1}));
    }
    // Codes 8, 9 and 27 are plain glyphs here. A tab is expanded by writeText, not by putChar.
    for (const int code : {0, 1, 8, 9, 27, 186, 201, 255}) {
        screen.moveCursor(9, 1);
        screen.putChar(code);
        EXPECT_EQ(screen.cell(9, 1).code, code);
        EXPECT_EQ(screen.cursor(), (ScreenPosition{9, 2}));
    }
    // Code 12 clears the screen and sends the cursor home.
    screen.putChar(12);
    EXPECT_EQ(screen.cell(9, 1).code, ' ');
    EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
}

TEST(ScreenColours, AttributeFollowsForegroundBackgroundAndBlink) {
    struct Case {
        int foreground, background;
        std::uint8_t attribute;
    };
    // The low four bits hold the foreground, the next three the background, and the top bit is set
    // for foregrounds from 16 up. So 20 on 1 is 0x80 + 0x10 + 4 = 0x94, and background 9 loses its
    // 8 and shows as 1, giving 0x14.
    const Case cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {4, 9, 0x14}, {20, 1, 0x94}, {31, 15, 0xFF}};
    for (const Case& c : cases) {
        TextScreen screen;
        screen.setColours(c.foreground, c.background);
        screen.putChar('x');
        EXPECT_EQ(screen.attribute(), c.attribute);
        EXPECT_EQ(screen.cell(1, 1).attribute, c.attribute);
    }
}

TEST(ScreenColours, OmittedValuesAreKeptAndTheBorderShowsAtOnce) {
    TextScreen screen;
    screen.setColours(4, 1, 1);
    screen.setColours(14);
    EXPECT_EQ(screen.foreground(), 14);
    EXPECT_EQ(screen.background(), 1);
    EXPECT_EQ(screen.displayedBorder(), 1);
    screen.setColours(14, 9);
    // The border is still 1, but a background of 8 or more shows it 16 higher: 1 + 16 = 17. The
    // attribute drops that same bit of the background.
    EXPECT_EQ(screen.displayedBorder(), 17);
}

TEST(ScreenColours, ClearScreenPaintsEveryRowInTheBackground) {
    TextScreen screen;
    screen.setColours(4, 1, 1);
    screen.clearScreen();
    for (const int row : {1, 12, 25}) {
        EXPECT_EQ(screen.cell(row, 80), (Cell{' ', 0x14}));
    }
    EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
}

TEST(ScreenRange, OutOfRangeValuesFailAndLeaveTheScreenAlone) {
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to this plain pointer, so the table needs no
        // std::function.
        void (*call)(TextScreen&);
    };
    const Case cases[] = {
        {"row 26",
         [](TextScreen& s) {
             s.moveCursor(26, 1);
         }},
        {"row 0",
         [](TextScreen& s) {
             s.moveCursor(0);
         }},
        {"column 81",
         [](TextScreen& s) {
             s.moveCursor(1, 81);
         }},
        {"column 0",
         [](TextScreen& s) {
             s.moveCursor(1, 0);
         }},
        {"foreground 32",
         [](TextScreen& s) {
             s.setColours(32);
         }},
        {"foreground -1",
         [](TextScreen& s) {
             s.setColours(-1, 1, 1);
         }},
        {"background 16",
         [](TextScreen& s) {
             s.setColours(7, 16);
         }},
        {"border 16 after good colours",
         [](TextScreen& s) {
             // The first two values are valid, so this fails if the colours are stored before the
             // border has been checked.
             s.setColours(2, 3, 16);
         }},
        {"code 256",
         [](TextScreen& s) {
             s.putChar(256);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScreen screen;
        screen.setColours(4, 1, 1);
        screen.moveCursor(7, 9);
        // A copy taken before the call shows whether a refused call changed anything.
        const TextScreen before = screen;
        EXPECT_EQ(test::faultOf([&] { c.call(screen); }), FaultKind::illegalFunctionCall);
        EXPECT_EQ(screen.cursor(), before.cursor());
        EXPECT_EQ(screen.attribute(), before.attribute());
        EXPECT_EQ(screen.border(), before.border());
    }
}

TEST(ScreenRange, ExtremesAreAccepted) {
    TextScreen screen;
    screen.moveCursor(25, 80);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{25, 80}));
    screen.clearScreen();
    // A column left out means column 1.
    screen.moveCursor(2);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{2, 1}));
    screen.setColours(31, 15, 15);
    EXPECT_EQ(screen.border(), 15);
}

TEST(ScreenMode, FirstSelectionResetsLaterOnesChangeNothing) {
    TextScreen screen;
    screen.setColours(4, 1, 1);
    screen.moveCursor(3, 3);
    screen.putChar('x');
    screen.selectTextMode();
    EXPECT_EQ(screen.cell(3, 3), (Cell{' ', 0x07}));
    EXPECT_EQ(screen.cursor(), (ScreenPosition{1, 1}));
    EXPECT_EQ(screen.foreground(), 7);

    // From here on the text mode is already selected, so a second selection must keep both the
    // text and the colours.
    screen.setColours(4, 1, 1);
    screen.putChar('y');
    screen.selectTextMode();
    EXPECT_EQ(screen.cell(1, 1).code, 'y');
    EXPECT_EQ(screen.foreground(), 4);

    // Restoring the start mode does reset everything, the border included.
    screen.restoreStartMode();
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 0x07}));
    EXPECT_EQ(screen.border(), 0);
}

} // namespace
} // namespace amort
