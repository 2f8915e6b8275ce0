/*
 * Drives the start-up dialogue alone, from the wait for Caps Lock through the display question to
 * the colour scheme it returns. Events queued on the terminal play back in order while startUp
 * runs, and pauses advance the terminal's own clock, which the tests read to see how long the wait
 * lasted. Snapshots show the screen at a key or during the wait, and the console shows the state
 * left for the rest of the program.
 */
#include "console/Console.h"
#include "console/RunEnd.h"
#include "run/StartUp.h"
#include "support/case_names.h"
#include "support/run_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace amort {
namespace {

class StartUpTest : public testing::Test {
protected:
    SnapshotTerminal terminal;
    Console console{terminal};
};

// The fixture leaves Caps Lock alone, so this relies on the terminal starting with it on.
TEST_F(StartUpTest, WithCapsLockOnAsksTheDisplayQuestionAtOnce) {
    terminal.typeText("Y").pressEnter();
    startUp(console);
    EXPECT_FALSE(terminal.screenWhileCapsOff.has_value());
    ASSERT_FALSE(terminal.screensAtKeys.empty());
    const TextScreen& asked = terminal.screensAtKeys[0];
    // Caught before Y appears, so the 38th character is the blank that separates the question from
    // the answer.
    EXPECT_EQ(textAt(asked, 8, 20, 38), "Are you using a color monitor ? (Y/N) ");
    EXPECT_EQ(trimmed(asked, 10), "");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{9, 1}))
        << "the line ends after the answer";
}

TEST_F(StartUpTest, WithCapsLockOffShowsTheMessageUntilItIsSwitchedOn) {
    terminal.setCapsLockNow(false);
    // The lock goes on only after the two-second pause, and the answer is queued behind it, so the
    // question can't be answered during the wait.
    terminal.pause(std::chrono::seconds(2)).setCapsLock(true).typeText("Y").pressEnter();
    startUp(console);

    ASSERT_TRUE(terminal.screenWhileCapsOff.has_value());
    const TextScreen& waiting = *terminal.screenWhileCapsOff;
    // The 28 blanks put the message at column 29, and its 21 characters end at column 49, the
    // range checked below.
    EXPECT_EQ(trimmed(waiting, 10), std::string(28, ' ') + "PRESS <CAPS LOCK> KEY");
    EXPECT_TRUE(paintedIn(waiting, 10, 29, 49, attribute(7, 0)));
    EXPECT_GE(terminal.now(), std::chrono::seconds(2));
    // The display question replaces the message.
    EXPECT_EQ(trimmed(terminal.screensAtKeys.at(0), 10), "");
    // Skipping 19 characters starts the comparison at column 20. A row shorter than that would
    // make substr throw.
    EXPECT_EQ(trimmed(terminal.screensAtKeys.at(0), 8).substr(19),
              "Are you using a color monitor ? (Y/N)");
}

TEST_F(StartUpTest, BreakDuringTheCapsLockWaitEndsTheRunAtOnce) {
    terminal.setCapsLockNow(false);
    terminal.pause(std::chrono::seconds(1)).pressBreak();
    // The break leaves startUp as an exception, so no scheme is returned and the caller has to
    // handle it.
    EXPECT_THROW(startUp(console), BreakRequested);
    // The wait idled until the break came, and ended there.
    EXPECT_GE(terminal.now(), std::chrono::seconds(1));
    EXPECT_LT(terminal.now(), std::chrono::seconds(2));
}

struct DisplayCase {
    const char* answer;
    bool colour;
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << '"' << c.answer << (c.colour ? "\" chooses colours" : "\" chooses monochrome");
}

class DisplayAnswer : public StartUpTest, public testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayAnswer, OnlyYOrLowerCaseYChoosesTheColourSet) {
    terminal.typeText(GetParam().answer).pressEnter();
    const ColourScheme chosen = startUp(console);
    // The braces are positional and depend on the field order of ColourScheme. On monochrome the
    // blue slot turns to 0, yellow to 15 and the other five to 7.
    const ColourScheme expected = GetParam().colour ? ColourScheme{1, 2, 4, 5, 7, 11, 14}
                                                    : ColourScheme{0, 7, 7, 7, 7, 7, 15};
    // Slots are compared one by one so that a failure names the one that differs.
    EXPECT_EQ(chosen.blue, expected.blue);
    EXPECT_EQ(chosen.green, expected.green);
    EXPECT_EQ(chosen.red, expected.red);
    EXPECT_EQ(chosen.magenta, expected.magenta);
    EXPECT_EQ(chosen.white, expected.white);
    EXPECT_EQ(chosen.lightCyan, expected.lightCyan);
    EXPECT_EQ(chosen.yellow, expected.yellow);
    // The first colours: red on blue with a blue border (light grey on black on monochrome).
    EXPECT_EQ(console.screen().foreground(), expected.red);
    EXPECT_EQ(console.screen().background(), expected.blue);
    EXPECT_EQ(console.screen().border(), expected.blue);
}

// Blanks around the letter are ignored, but a whole word is not accepted for it: "  y  " chooses
// colours and "YES" does not.
INSTANTIATE_TEST_SUITE_P(Answers, DisplayAnswer,
                         testing::Values(DisplayCase{"Y", true}, DisplayCase{"y", true},
                                         DisplayCase{"  y  ", true}, DisplayCase{"YES", false},
                                         DisplayCase{"yes", false}, DisplayCase{"N", false},
                                         DisplayCase{"n", false}, DisplayCase{"", false}),
                         test::NamedBy<&DisplayCase::answer>{});

} // namespace
} // namespace amort
