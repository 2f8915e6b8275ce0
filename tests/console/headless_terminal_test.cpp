/*
 * Drives the console through a scripted terminal whose clock moves only as the program waits, so
 * pauses of seconds cost no real time. Each test queues keys, pauses, breaks or Caps Lock changes,
 * then polls the console and checks what arrives and when. A script that has run out throws
 * instead of waiting, which keeps a faulty wait from hanging the test.
 */
#include "console/RunEnd.h"
#include "support/headless_fixture.h"

#include <chrono>

namespace amort {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using HeadlessKeys = HeadlessConsoleTest;

TEST_F(HeadlessKeys, PollKeyGivesEmptyOrdinaryAndExtendedKeys) {
    terminal.pressKey(keys::esc)
        .pressExtended(scanCodes::f1)
        .pressExtended(scanCodes::up)
        .typeText("a");
    EXPECT_EQ(console.pollKey(), charText(keyCodes::esc));
    // An extended key arrives as two characters in one poll, a zero and then the scan code.
    EXPECT_EQ(console.pollKey(), joinText(charText(0), charText(scanCodes::f1)));
    EXPECT_EQ(console.pollKey(), joinText(charText(0), charText(scanCodes::up)));
    EXPECT_EQ(console.pollKey(), Text("a"));
    const auto before = terminal.now();
    EXPECT_EQ(console.pollKey(), Text());
    EXPECT_GT(terminal.now(), before); // an empty poll idles a moment
    EXPECT_LT(terminal.now() - before, milliseconds(100));
}

// The break overtakes the x typed before it, and polling it clears it, so the next poll gets the
// x.
TEST_F(HeadlessKeys, PendingBreakIsPolledAsCodeThreeOnceAndTheProgramGoesOn) {
    terminal.typeText("x");
    terminal.requestBreak();
    EXPECT_EQ(console.pollKey(), charText(keyCodes::ctrlC));
    EXPECT_FALSE(terminal.breakPending());
    EXPECT_EQ(console.pollKey(), Text("x"));
}

TEST_F(HeadlessKeys, BreakInTheScriptOrOnTheClockArrivesWhilePolling) {
    terminal.pause(seconds(2)).pressBreak();
    terminal.breakAt(seconds(5));
    int polls = 0;
    while (console.pollKey() != charText(keyCodes::ctrlC)) {
        ++polls;
    }
    EXPECT_GE(terminal.now(), seconds(2));
    // An empty poll idles less than 100 ms, so the two seconds take at least 20 polls.
    EXPECT_GT(polls, 10);
    while (console.pollKey() != charText(keyCodes::ctrlC)) {
    }
    EXPECT_EQ(terminal.now(), seconds(5));
}

TEST_F(HeadlessKeys, WaitingAfterTheScriptHasRunOutFailsInsteadOfHanging) {
    terminal.typeText("a");
    EXPECT_EQ(console.pollKey(), Text("a"));
    // Polls in a loop because some empty polls may pass before the terminal gives up.
    EXPECT_THROW(
        for (;;) { console.pollKey(); }, ScriptExhausted);
    EXPECT_THROW(console.readKey(), ScriptExhausted);
}

TEST_F(HeadlessKeys, CapsLockWaitEndsWhenTheScriptTurnsItOn) {
    // Takes effect at once, whereas the setCapsLock below is a step of the script, reached after
    // its pause.
    terminal.setCapsLockNow(false);
    terminal.pause(seconds(1)).setCapsLock(true).typeText("k");
    int offReads = 0;
    while (!console.capsLockOn()) {
        ++offReads;
    }
    EXPECT_GT(offReads, 0);
    EXPECT_GE(terminal.now(), seconds(1));
    EXPECT_EQ(console.pollKey(), Text("k")); // the wait read no keys
}

TEST_F(HeadlessKeys, CapsLockThatNeverComesOnFailsInsteadOfHanging) {
    terminal.setCapsLockNow(false);
    EXPECT_THROW(
        for (;;) { console.capsLockOn(); }, ScriptExhausted);
}

TEST_F(HeadlessKeys, EndRequestInTheScriptEndsTheWait) {
    terminal.requestEnd();
    EXPECT_THROW(console.pollKey(), EndRequested);
}

TEST_F(HeadlessKeys, OutputReachesTheTerminalOnlyWhenTheProgramWaits) {
    terminal.typeText("ab");
    console.writeText("HELLO");
    // Writing alone presents nothing; the first poll does.
    EXPECT_EQ(terminal.presentCount(), 0);
    console.pollKey();
    EXPECT_EQ(shownRow(1).substr(0, 5), "HELLO");
    console.pollKey();
    EXPECT_EQ(terminal.presentCount(), 2);
    EXPECT_EQ(terminal.changingPresentCount(), 1); // nothing changed between the polls
}

TEST_F(HeadlessKeys, TodayIsTheDateTheTestSets) {
    terminal.setToday({2026, 12, 22});
    EXPECT_EQ(console.today().year, 2026);
    EXPECT_EQ(console.today().day, 22);
}

} // namespace
} // namespace amort
