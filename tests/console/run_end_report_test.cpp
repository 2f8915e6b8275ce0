/*
 * Checks how a run of the console ends: with a fatal error, with a break, in good order, or just
 * by the console going out of scope. The tests drive the console and then read the outcome from
 * its own screen and from the headless terminal, which records the ending, the finish count and
 * what it was shown. The first ending wins: later calls still return their own status but leave
 * the recorded ending as it was.
 */
#include "support/headless_fixture.h"

#include <chrono>

namespace amort {
namespace {

using RunEnd = HeadlessConsoleTest;

TEST_F(RunEnd, FatalErrorReportStartsOnANewRowWithOneEmptyRowBelow) {
    console.setColours(14, 1, 1);
    console.moveCursor(10, 1); // at column 1 the report still starts one row down
    console.writeText("PROMPT");
    console.moveCursor(10, 1);
    EXPECT_EQ(console.reportFatalError(FaultKind::divisionByZero, 510), 1);
    EXPECT_EQ(trimmedRow(10), "PROMPT");
    EXPECT_EQ(trimmedRow(11), "Division by zero in line 510");
    EXPECT_EQ(trimmedRow(12), "");
    // The message takes row 11 and the empty row is 12, so the cursor comes to rest on 13.
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{13, 1}));
    EXPECT_EQ(console.screen().cell(11, 1).attribute, 0x1E); // in the colours in force
    EXPECT_EQ(terminal.ending(), RunEnding::fatal);
    EXPECT_EQ(shownRow(11).substr(0, 28), "Division by zero in line 510");
}

TEST_F(RunEnd, EveryFaultKindHasItsMessage) {
    struct Case {
        FaultKind kind;
        int step;
        const char* row;
    };
    const Case cases[] = {
        {FaultKind::illegalFunctionCall, 510, "Illegal function call in line 510"},
        {FaultKind::overflow, 320, "Overflow in line 320"},
        {FaultKind::deviceTimeout, 470, "Device Timeout in line 470"},
        {FaultKind::deviceFault, 470, "Device Fault in line 470"},
        {FaultKind::outOfPaper, 930, "Out of Paper in line 930"},
        {FaultKind::deviceUnavailable, 470, "Device Unavailable in line 470"},
    };
    for (const Case& c : cases) {
        // Each kind gets its own console, because a console keeps its first ending. The report
        // lands on row 2, one below the untouched cursor.
        HeadlessTerminal fresh;
        Console freshConsole(fresh);
        freshConsole.reportFatalError(c.kind, c.step);
        EXPECT_EQ(trimmed(freshConsole.screen(), 2), c.row);
    }
}

TEST_F(RunEnd, ReportAtTheBottomScrollsLikeAnyLineEnd) {
    console.moveCursor(25, 5);
    console.writeText("X");
    console.reportFatalError(FaultKind::overflow, 660);
    // Three line ends happen here: one before the message, which puts it on row 24, and two after
    // it, which lift it to 22. Row 25 is outside the scroll and keeps its X.
    EXPECT_EQ(trimmedRow(22), "Overflow in line 660");
    EXPECT_EQ(trimmedRow(25), "    X");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{24, 1}));
}

TEST_F(RunEnd, BreakReportIsStarBreakStarAndStatus130) {
    console.moveCursor(4, 20);
    EXPECT_EQ(console.reportBreak(), 130);
    EXPECT_EQ(trimmedRow(5), "*Break*");
    // Unlike the fatal error report, no empty row follows.
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{6, 1}));
    EXPECT_EQ(terminal.ending(), RunEnding::broken);
}

TEST_F(RunEnd, OrderlyEndRestoresTheStartModeAndReturnsZero) {
    console.selectTextMode();
    console.setColours(14, 1, 1);
    console.writeText("LEFT OVER");
    EXPECT_EQ(console.endProgram(), 0);
    EXPECT_EQ(terminal.ending(), RunEnding::orderly);
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{1, 1}));
    EXPECT_EQ(console.screen().cell(1, 1).attribute, 0x07);
}

TEST_F(RunEnd, ShutDownStopsTheSoundShowsTheCursorAndHappensOnce) {
    console.playTone(2500, Real::exact(100));
    terminal.typeText("ab").pressKey(keys::ins);
    // The script runs dry in the middle of the answer, so the exception leaves the entry
    // unfinished. The report that follows has to work from that state.
    EXPECT_THROW(console.readTextAnswer("? "), ScriptExhausted);
    EXPECT_EQ(console.reportBreak(), 130);
    EXPECT_FALSE(terminal.toneSounding());
    EXPECT_TRUE(terminal.screen().cursorVisible());
    EXPECT_EQ(terminal.screen().cursorShape(), CursorShape::normal);
    EXPECT_EQ(console.endProgram(), 0);
    EXPECT_EQ(console.reportFatalError(FaultKind::overflow, 320), 1);
    EXPECT_EQ(terminal.finishCount(), 1);
    EXPECT_EQ(terminal.ending(), RunEnding::broken);
    EXPECT_EQ(trimmedRow(2), "*Break*");
}

TEST(RunEndUncaught, ConsoleLeftWithoutAnEndStillGivesTheTerminalBack) {
    HeadlessTerminal terminal;
    {
        // The inner block destroys the console while the terminal lives on to be asked.
        Console console(terminal);
        console.playTone(2500, Real::exact(10));
    }
    EXPECT_EQ(terminal.finishCount(), 1);
    EXPECT_FALSE(terminal.toneSounding());
}

} // namespace
} // namespace amort
