/*
 * Checks number entry through readNumberAnswer: which lines give a value, which are asked again,
 * and which rows the messages take. Each table line gets a new terminal and console, so its prompt
 * starts on row 1.
 */
#include "support/headless_fixture.h"

#include <string>

namespace amort {
namespace {

using NumberEntry = HeadlessConsoleTest;

struct NumberCase {
    const char* typed;
    double value;
};

TEST_F(NumberEntry, AcceptedLinesGiveTheirValue) {
    // Blanks are ignored even between digits, and a percent sign does not divide: "10%" is 10. A
    // line without digits counts as 0. The values compare exactly because -2.5 has an exact binary
    // form.
    const NumberCase cases[] = {{"1000", 1000}, {" 1 0 0 0 ", 1000}, {"10%", 10},
                                {"", 0},        {"   ", 0},          {"-", 0},
                                {".", 0},       {"-2.5", -2.5}};
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessTerminal fresh;
        Console freshConsole(fresh);
        fresh.typeText(c.typed).pressEnter();
        EXPECT_EQ(freshConsole.readNumberAnswer("AMOUNT ").toDouble(), c.value);
        EXPECT_EQ(freshConsole.screen().cursor(), (ScreenPosition{2, 1}));
    }
}

TEST_F(NumberEntry, RefusedLinesAreAskedAgain) {
    for (const char* typed : {"1,000", "$1000", "12A"}) {
        SCOPED_TRACE(typed);
        HeadlessTerminal fresh;
        Console freshConsole(fresh);
        fresh.typeText(typed).pressEnter().typeText("7").pressEnter();
        EXPECT_EQ(freshConsole.readNumberAnswer("N? ").toDouble(), 7);
        // The refused line keeps row 1, the message takes row 2 and the repeated prompt row 3.
        std::string redo = freshConsole.screen().rowText(2).bytes();
        EXPECT_EQ(redo.substr(0, 17), "?Redo from start ");
        EXPECT_EQ(freshConsole.screen().rowText(3).bytes().substr(0, 4), "N? 7");
    }
}

TEST_F(NumberEntry, TooLargeBringsOverflowThenRedoFromStart) {
    terminal.typeText("1E39").pressEnter().typeText("2").pressEnter();
    EXPECT_EQ(console.readNumberAnswer("N? ").toDouble(), 2);
    EXPECT_EQ(trimmedRow(1), "N? 1E39");
    // Overflow adds a row of its own before the redo message, so the second prompt stands on row 4
    // instead of 3.
    EXPECT_EQ(trimmedRow(2), "Overflow");
    EXPECT_EQ(trimmedRow(3), "?Redo from start");
    EXPECT_EQ(trimmedRow(4), "N? 2");
}

} // namespace
} // namespace amort
