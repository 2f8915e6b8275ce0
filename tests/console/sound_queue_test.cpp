/*
 * Covers tones on a clock that the headless terminal controls, so lengths can be checked to within
 * two microseconds. A tone starts at once if nothing sounds; otherwise the call waits for the
 * earlier tone to end and returns when its own has begun. Tones therefore never overlap, and the
 * terminal's list of records shows start, stop and pitch. A break is noticed at the next tone
 * call, which throws instead of sounding.
 */
#include "console/RunEnd.h"
#include "numeric/Fault.h"
#include "support/faults.h"
#include "support/headless_fixture.h"

#include <chrono>

namespace amort {
namespace {

using std::chrono::milliseconds;
using SoundQueue = HeadlessConsoleTest;

TEST_F(SoundQueue, TwoBeepsSoundOneAfterTheOtherAndTakeAbout044Seconds) {
    console.soundBeep();
    console.soundBeep();
    ASSERT_EQ(terminal.tones().size(), 2U);
    const ToneRecord first = terminal.tones()[0];
    const ToneRecord second = terminal.tones()[1];
    EXPECT_EQ(first.hertz, 800);
    EXPECT_NEAR(micros(second.start - first.start), 4 * tickMicros, 2);
    EXPECT_NEAR(micros(*first.length()), 4 * tickMicros, 2);
    // The second call returned as soon as its tone had started.
    EXPECT_EQ(terminal.now(), second.start);
    EXPECT_TRUE(terminal.toneSounding());

    // The second tone is still sounding, so its stop is not yet recorded. Polling until the key
    // arrives after 500 ms lets the clock pass its end at about 440 ms.
    terminal.pause(milliseconds(500)).typeText("k");
    while (console.pollKey().empty()) {
    }
    EXPECT_NEAR(micros(*terminal.tones()[1].stop - first.start), 8 * tickMicros, 2);
}

TEST_F(SoundQueue, ToneLengthIsCountedInThirtySecondsOfATick) {
    struct Case {
        double ticks;
        double expectedTicks;
    };
    // Lengths become whole units of 1/32 tick: 0.02 ticks is 0.64 of a unit and sounds for one,
    // while 3000 ticks would be 96000 units and is held at 65535.
    const Case cases[] = {{1, 1}, {0.5, 0.5}, {2.25, 2.25}, {0.02, 1.0 / 32}, {3000, 65535.0 / 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        HeadlessTerminal fresh;
        Console freshConsole(fresh);
        freshConsole.playTone(2500, roundToReal(c.ticks));
        freshConsole.playTone(2500, Real::exact(1)); // waits for the first to end
        ASSERT_EQ(fresh.tones().size(), 2U);
        EXPECT_NEAR(micros(*fresh.tones()[0].length()), c.expectedTicks * tickMicros, 2);
    }
}

TEST_F(SoundQueue, LengthZeroStopsTheSoundingToneAtOnce) {
    console.playTone(2500, Real::exact(100));
    // Length zero adds no record of its own; it just ends the tone before it.
    console.playTone(440, Real::exact(0));
    ASSERT_EQ(terminal.tones().size(), 1U);
    EXPECT_EQ(terminal.tones()[0].stop, terminal.now());
    console.soundBeep(); // nothing left to wait for
    EXPECT_EQ(terminal.tones()[1].start, terminal.tones()[0].start);
}

TEST_F(SoundQueue, OutOfRangeTonesAreIllegalFunctionCalls) {
    struct Case {
        int hertz;
        double ticks;
    };
    // The limits lie between 36 and 37 hertz and between 65535.5 and 65536 ticks, as the accepted
    // call below shows.
    const Case cases[] = {{36, 1}, {0, 1}, {-5, 1}, {2500, 65536}, {2500, 1e9}, {2500, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hertz << " Hz " << c.ticks);
        EXPECT_EQ(test::faultOf([&] { console.playTone(c.hertz, roundToReal(c.ticks)); }),
                  FaultKind::illegalFunctionCall);
    }
    EXPECT_TRUE(terminal.tones().empty());
    console.playTone(37, roundToReal(65535.5));
    EXPECT_EQ(terminal.tones().size(), 1U);
}

TEST_F(SoundQueue, PendingBreakThrowsAtTheToneAndNothingSounds) {
    terminal.requestBreak();
    EXPECT_THROW(console.soundBeep(), BreakRequested);
    EXPECT_TRUE(terminal.tones().empty());
    // Throwing uses up the request, so the next check has to make a new one.
    EXPECT_FALSE(terminal.breakPending());
    terminal.requestBreak();
    EXPECT_THROW(console.playTone(2500, Real::exact(1)), BreakRequested);
}

TEST_F(SoundQueue, BreakDuringAToneStopsItAndTheNextToneThrows) {
    console.soundBeep();
    // A beep lasts about 220 ms, so this break falls while the second call is waiting for the
    // first tone.
    terminal.breakAt(milliseconds(100));
    EXPECT_THROW(console.soundBeep(), BreakRequested);
    ASSERT_EQ(terminal.tones().size(), 1U);
    EXPECT_EQ(terminal.tones()[0].stop, milliseconds(100));
    EXPECT_EQ(terminal.now(), milliseconds(100));
}

TEST_F(SoundQueue, BellCharacterWrittenOrEchoedSoundsTheBeep) {
    console.moveCursor(3, 3);
    console.putChar(7);
    console.writeText(joinText("a", charText(7)));
    ASSERT_EQ(terminal.tones().size(), 2U);
    EXPECT_EQ(terminal.tones()[1].hertz, 800);
    // The bell takes no column: the a still lands in column 3.
    EXPECT_EQ(trimmedRow(3), "  a");
}

TEST_F(SoundQueue, ScreenIsShownBeforeTheQueueWaits) {
    console.soundBeep();
    console.writeText("BEFORE");
    console.soundBeep();
    // This reads what the terminal was shown, not the console's own cells, so the text must have
    // been sent out before the wait.
    EXPECT_EQ(shownRow(1).substr(0, 6), "BEFORE");
}

} // namespace
} // namespace amort
