/*
 * Checks the title screen on both colour schemes: its box, its texts, its background and the key
 * that ends it. Each parameterised test calls showTitle first, which sets the colours, queues one
 * key and draws the screen. The drawing is then read from the snapshot taken at that key, while
 * the console tells what state the call left behind. A separate test covers keys that arrive as an
 * extended code.
 */
#include "console/Console.h"
#include "run/StartUp.h"
#include "run/TitleScreen.h"
#include "support/case_names.h"
#include "support/keys.h"
#include "support/run_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace amort {
namespace {

struct TitleCase {
    const char* name;
    ColourScheme colours;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TitleScreenTest : public testing::TestWithParam<TitleCase> {
protected:
    SnapshotTerminal terminal;
    Console console{terminal};

    const ColourScheme& colours() const { return GetParam().colours; }
    // Takes a member pointer so that a test names a slot and gets the value for the current
    // scheme. Red on the colour display is 4 on background 1, or 0x14, and on monochrome 7 on 0,
    // or 0x07.
    std::uint8_t in(int ColourScheme::*slot) const {
        return attribute(colours().*slot, colours().blue);
    }
    // The screen as it stood when the key came.
    const TextScreen& shown() { return terminal.screensAtKeys.at(0); }
    // The key must be queued before the call, because showTitleScreen waits for one. The colours
    // set here match those startUp leaves: red on blue with a blue border.
    void showTitle() {
        console.setColours(colours().red, colours().blue, colours().blue);
        terminal.pressKey(keys::esc);
        showTitleScreen(console, colours());
    }
};

TEST_P(TitleScreenTest, DrawsTheDoubleLineBoxInRed) {
    showTitle();
    const std::uint8_t red = in(&ColourScheme::red);
    // A corner, 29 bars and a corner make 31 characters, columns 25 to 55. The codes are box
    // characters of the PC character set, as is 186 for the sides.
    const std::string top = "\xC9" + std::string(29, '\xCD') + "\xBB";
    const std::string bottom = "\xC8" + std::string(29, '\xCD') + "\xBC";
    EXPECT_EQ(textAt(shown(), 7, 25, 31), top);
    EXPECT_EQ(textAt(shown(), 15, 25, 31), bottom);
    EXPECT_TRUE(paintedIn(shown(), 7, 25, 55, red));
    EXPECT_TRUE(paintedIn(shown(), 15, 25, 55, red));
    for (int row = 8; row <= 14; ++row) {
        EXPECT_EQ(shown().cell(row, 25).code, 186) << "row " << row;
        EXPECT_EQ(shown().cell(row, 55).code, 186) << "row " << row;
        EXPECT_TRUE(paintedIn(shown(), row, 25, 25, red));
        EXPECT_TRUE(paintedIn(shown(), row, 55, 55, red));
    }
}

TEST_P(TitleScreenTest, WritesTheTitleCreditAndVersionInTheirColours) {
    showTitle();
    EXPECT_EQ(textAt(shown(), 9, 30, 21), "AMORTIZATION SCHEDULE");
    // Each painted range is exactly as wide as its text: 21 characters from column 30 end at
    // column 50.
    EXPECT_TRUE(paintedIn(shown(), 9, 30, 50, in(&ColourScheme::yellow)));
    EXPECT_EQ(textAt(shown(), 11, 33, 14), "By Wrenfeldtor");
    EXPECT_TRUE(paintedIn(shown(), 11, 33, 46, in(&ColourScheme::lightCyan)));
    EXPECT_EQ(textAt(shown(), 13, 30, 21), "Version 4..April 1986");
    EXPECT_TRUE(paintedIn(shown(), 13, 30, 50, in(&ColourScheme::yellow)));
    EXPECT_EQ(textAt(shown(), 20, 27, 27), "PRESS <ANY KEY> TO CONTINUE");
    EXPECT_TRUE(paintedIn(shown(), 20, 27, 53, in(&ColourScheme::magenta)));
}

TEST_P(TitleScreenTest, PaintsTheWholeScreenInTheBackgroundAndReturnsInWhite) {
    showTitle();
    // The sample takes in the screen's corners, its edges and points inside and below the box.
    for (const int row : {1, 8, 16, 25}) {
        for (const int column : {1, 40, 80}) {
            // The background sits in the upper four bits, so the shift drops the text colour,
            // which varies from cell to cell.
            EXPECT_EQ(shown().cell(row, column).attribute >> 4, colours().blue)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(shown().displayedBorder(), colours().blue);
    // Read after the call has returned, unlike the snapshot: white is the text colour handed on to
    // what follows.
    EXPECT_EQ(console.screen().foreground(), colours().white);
    EXPECT_TRUE(terminal.scriptDone()) << "the key is taken";
}

INSTANTIATE_TEST_SUITE_P(Displays, TitleScreenTest,
                         testing::Values(TitleCase{"Colour", colourMonitorColours},
                                         TitleCase{"Monochrome", monochromeColours}),
                         test::NamedBy<&TitleCase::name>{});

// F1 arrives as an extended code of more than one part. If the wait took only the first part, the
// next poll would return the rest instead of Z.
TEST(TitleScreenKeys, AnExtendedKeyEndsTheWaitAndIsTakenWhole) {
    HeadlessTerminal terminal;
    Console console(terminal);
    terminal.pressExtended(scanCodes::f1).typeText("Z");
    showTitleScreen(console, colourMonitorColours);
    EXPECT_EQ(console.pollKey(), Text("Z"));
}

} // namespace
} // namespace amort
