/*
 * Runs the on-screen payment schedule against a scripted terminal and checks its pages, colours,
 * pauses and end signal. A test queues its keys first and then calls list, which runs showSchedule
 * through to its end, so nothing can be typed between pages. Afterwards the last page is read from
 * the console, and earlier ones from terminal.screensAtKeys, which holds the screen as it stood
 * when a key was asked for. The expect helpers compare text at fixed columns counted from 1, and
 * colours as attribute pairs.
 */
#include "console/Console.h"
#include "console/RunEnd.h"
#include "reports/ScreenListing.h"
#include "support/case_names.h"
#include "support/keys.h"
#include "support/report_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace amort {
namespace {

// The pitch is what tells the end signal apart: endTones counts tones of this frequency and passes
// over others.
constexpr int endToneHertz = 2500;

// One clock tick of 1/18.2 s in microseconds, as the console rounds a tone of one tick.
constexpr Terminal::Micros oneTick{54945};

class ScreenListingTest : public ReportScreenTest {
protected:
    // The whole listing runs inside this call, pauses included. Keys and breaks have to be
    // scripted before it.
    ListingEnd list(SampleLoan& sample) {
        return showSchedule(console, testColours, sample.report());
    }
    // After list this is the last page only; a page that was followed by a pause has to be taken
    // from terminal.screensAtKeys.
    const TextScreen& screen() const { return console.screen(); }
    std::string at(const TextScreen& shown, int row, int column, std::size_t length) const {
        return textAt(shown, row, column, length);
    }
    // A tone counts as soon as it was started, so the third one, still sounding when the listing
    // returns, is included.
    int endTones() const {
        int count = 0;
        for (const ToneRecord& tone : terminal.tones()) {
            count += tone.hertz == endToneHertz ? 1 : 0;
        }
        return count;
    }
    // The figures of a payment row: number, due date and the four amounts.
    void expectRow(const TextScreen& shown, int row, const std::string& number,
                   const std::string& dueDate, const std::array<std::string, 4>& amounts) {
        // Expected strings carry their leading blanks, as the fields are right-aligned: payment 1
        // is "   1" in four columns, 10.00 is "    10.00" in nine.
        EXPECT_EQ(at(shown, row, 1, 4), number) << "row " << row;
        EXPECT_EQ(at(shown, row, 8, 8), dueDate) << "row " << row;
        const std::array<int, 4> columns = {19, 35, 52, 69};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(at(shown, row, columns[i], 9), amounts[i]) << "row " << row;
        }
    }
    // The headings stand on row 4 between two empty rows, so the first payment of a page is on row
    // 6. The line is 77 characters long, up to the last column of the fourth amount.
    void expectHeadings(const TextScreen& shown) {
        EXPECT_EQ(trimmed(shown, 3), "");
        EXPECT_EQ(trimmed(shown, 4), "PMT#   DATE DUE    INTEREST       PRINCIPLE        "
                                     "PRINC.BAL         TOT.INT.");
        EXPECT_TRUE(paintedIn(shown, 4, 1, 77, attribute(testColours.yellow, testColours.blue)));
        EXPECT_EQ(trimmed(shown, 5), "");
    }
    // The row passed in is that of the rule; the totals are expected on the row below it.
    void expectRuleAndTotals(const TextScreen& shown, int row, const std::string& interest,
                             const std::string& principal) {
        EXPECT_EQ(trimmed(shown, row), std::string(79, '-'));
        EXPECT_TRUE(paintedIn(shown, row, 1, 79, attribute(testColours.magenta, testColours.blue)));
        EXPECT_EQ(at(shown, row + 1, 1, 16), "TOT.THIS PERIOD ");
        EXPECT_EQ(at(shown, row + 1, 19, 9), interest);
        EXPECT_EQ(at(shown, row + 1, 35, 9), principal);
        // The principal field starts at column 35 and is nine wide, so it ends at 43. A length of
        // 43 therefore proves that nothing follows it, such as a total under the balance column.
        EXPECT_EQ(trimmed(shown, row + 1).size(), 43U);
        EXPECT_TRUE(
            paintedIn(shown, row + 1, 1, 43, attribute(testColours.green, testColours.blue)));
    }
};

// Twelve rows from row 6 fill rows 6 to 17, which puts the rule on 18 and the totals on 19.
TEST_F(ScreenListingTest, TwelvePaymentsMakeOnePageWithoutAPause) {
    SampleLoan sample(1000, 0.12, 1);
    EXPECT_EQ(list(sample), ListingEnd::completed);

    EXPECT_EQ(terminal.screensAtKeys.size(), 0U) << "no key was asked for";
    EXPECT_EQ(at(screen(), 1, 1, 19), "AMOUNT OF LOAN  -> ");
    expectHeadings(screen());
    // One month at .12 a year is 1%: 10.00 of interest on 1000, and 78.85 of the 88.85 payment
    // goes to principal, leaving 921.15. Row 2 then takes 1% of that, 9.21.
    expectRow(screen(), 6, "   1", "JAN 1986",
              {"    10.00", "    78.85", "   921.15", "    10.00"});
    expectRow(screen(), 7, "   2", "FEB 1986",
              {"     9.21", "    79.64", "   841.51", "    19.21"});
    expectRow(screen(), 16, "  11", "NOV 1986",
              {"     1.75", "    87.10", "    87.96", "    65.31"});
    // The last payment takes just what is left: its principal is the 87.96 balance of row 11, so
    // with 0.88 of interest it comes to 88.84 and not 88.85, and the balance ends at 0.00.
    expectRow(screen(), 17, "  12", "DEC 1986",
              {"     0.88", "    87.96", "     0.00", "    66.19"});
    EXPECT_TRUE(paintedIn(screen(), 16, 1, 77, attribute(testColours.white, testColours.blue)));
    EXPECT_TRUE(paintedIn(screen(), 17, 1, 77, attribute(testColours.lightCyan, testColours.blue)));
    expectRuleAndTotals(screen(), 18, "    66.19", "  1000.00");
    // The end signal: one empty line, yellow, three tones.
    EXPECT_EQ(screen().cursor(), (ScreenPosition{21, 1}));
    EXPECT_EQ(screen().foreground(), testColours.yellow);
    EXPECT_EQ(endTones(), 3);
}

// The sums of the last period stay after the last row; the next listing has its own.
TEST_F(ScreenListingTest, TheNextListingTotalsItsOwnRowsOnly) {
    // The same loan is listed twice on one console. Sums carried over from the first listing would
    // show as 132.38 and 2000.00 in the second.
    SampleLoan first(1000, 0.12, 1);
    ASSERT_EQ(list(first), ListingEnd::completed);
    SampleLoan second(1000, 0.12, 1);
    EXPECT_EQ(list(second), ListingEnd::completed);
    expectRuleAndTotals(screen(), 18, "    66.19", "  1000.00");
}

TEST_F(ScreenListingTest, TheEndSignalIsThreeOneTickTonesOneAfterTheOther) {
    SampleLoan sample(1000, 0.12, 1);
    list(sample);
    const std::vector<ToneRecord>& tones = terminal.tones();
    ASSERT_EQ(tones.size(), 3U);
    for (const ToneRecord& tone : tones) {
        EXPECT_EQ(tone.hertz, endToneHertz);
    }
    // The third still sounds when the listing returns: the question comes while it plays.
    EXPECT_FALSE(tones[2].stop.has_value());
    // Only the first two tones have a stop, hence a length. Each must end before the next starts.
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(tones[i].length().has_value());
        EXPECT_NEAR(static_cast<double>(tones[i].length()->count()),
                    static_cast<double>(oneTick.count()), 100.0);
        EXPECT_GE(tones[i + 1].start, *tones[i].stop) << "tone " << i + 1 << " overlaps";
    }
}

TEST_F(ScreenListingTest, ThirteenPaymentsPauseAfterTwelveAndShowTheLastOnAPageOfItsOwn) {
    SampleLoan sample(1000, 0.12, 13.0 / 12.0);
    // 13/12 has no exact binary form, so the count is checked first. If it were not exactly 13,
    // row 13 would not be marked as last and the colour and rule checks below would fail for the
    // wrong reason.
    ASSERT_EQ(sample.payment.paymentCount, Real::exact(13)) << "the sample needs 13 payments";
    terminal.pressKey(ordinaryKey(' '));
    EXPECT_EQ(list(sample), ListingEnd::completed);

    ASSERT_EQ(terminal.screensAtKeys.size(), 1U);
    const TextScreen& pause = terminal.screensAtKeys[0];
    EXPECT_EQ(at(pause, 17, 1, 4), "  12");
    // Row 12 ends the page but not the loan, so it stays white; lightCyan is for the final
    // payment.
    EXPECT_TRUE(paintedIn(pause, 17, 1, 77, attribute(testColours.white, testColours.blue)));
    EXPECT_EQ(at(pause, 23, 20, 35), "<ANY KEY> TO CONTINUE <ESC> TO QUIT");
    EXPECT_TRUE(paintedIn(pause, 23, 20, 54, attribute(testColours.yellow, testColours.blue)));

    // The second page: summary, headings, row 13 alone in lightCyan, rule and its totals.
    EXPECT_EQ(at(screen(), 1, 1, 19), "AMOUNT OF LOAN  -> ");
    expectHeadings(screen());
    EXPECT_EQ(at(screen(), 6, 1, 4), "  13");
    EXPECT_EQ(at(screen(), 6, 8, 8), "JAN 1987");
    EXPECT_TRUE(paintedIn(screen(), 6, 1, 77, attribute(testColours.lightCyan, testColours.blue)));
    EXPECT_EQ(trimmed(screen(), 7), std::string(79, '-'));
    // A period of one row has that row's own interest and principal as its totals, which would not
    // hold if the first twelve rows were still in the sums.
    EXPECT_EQ(at(screen(), 8, 19, 9), at(screen(), 6, 19, 9)) << "the totals of row 13 alone";
    EXPECT_EQ(at(screen(), 8, 35, 9), at(screen(), 6, 35, 9));
    EXPECT_EQ(trimmed(screen(), 23), "");
}

// The second period is full too, but its last row is the last of the loan, so no second pause
// follows and one key is enough.
TEST_F(ScreenListingTest, TwentyFourPaymentsPauseOnceAndTotalEachPeriodApart) {
    SampleLoan sample(1000, 0.12, 2);
    terminal.pressKey(keys::enter);
    EXPECT_EQ(list(sample), ListingEnd::completed);

    ASSERT_EQ(terminal.screensAtKeys.size(), 1U);
    const TextScreen& pause = terminal.screensAtKeys[0];
    expectRow(pause, 6, "   1", "JAN 1986", {"    10.00", "    37.07", "   962.93", "    10.00"});
    EXPECT_EQ(at(pause, 19, 1, 16), "TOT.THIS PERIOD ");

    EXPECT_EQ(at(screen(), 6, 1, 4), "  13");
    EXPECT_EQ(at(screen(), 17, 1, 4), "  24");
    EXPECT_EQ(at(screen(), 17, 52, 9), "     0.00");
    EXPECT_TRUE(paintedIn(screen(), 17, 1, 77, attribute(testColours.lightCyan, testColours.blue)));
    EXPECT_EQ(trimmed(screen(), 18), std::string(79, '-'));
    EXPECT_EQ(at(screen(), 19, 1, 16), "TOT.THIS PERIOD ");
    // Both periods' principal adds up to the loan.
    const double firstPrincipal = std::stod(at(pause, 19, 35, 9));
    const double secondPrincipal = std::stod(at(screen(), 19, 35, 9));
    // The tolerance is smaller than a cent: it absorbs the binary error of the conversion from
    // text, while the cents shown must add up exactly.
    EXPECT_NEAR(firstPrincipal + secondPrincipal, 1000.0, 0.001);
    EXPECT_LT(secondPrincipal, 1000.0);
    EXPECT_EQ(endTones(), 3);
}

TEST_F(ScreenListingTest, ACountThatIsNotWholeMarksNoRowAsLastAndDrawsNoRuleAfterIt) {
    // The pauses come after rows 12 and 24, hence two keys. The six rows left stand on rows 6 to
    // 11 of the third page.
    SampleLoan sample(5000, 0.18, 2.55); // about 30.6 payments: 30 rows
    terminal.pressKey(ordinaryKey(' ')).pressKey(ordinaryKey(' '));
    EXPECT_EQ(list(sample), ListingEnd::completed);
    EXPECT_EQ(terminal.screensAtKeys.size(), 2U);
    EXPECT_EQ(at(screen(), 11, 1, 4), "  30");
    EXPECT_TRUE(paintedIn(screen(), 11, 1, 77, attribute(testColours.white, testColours.blue)));
    EXPECT_EQ(trimmed(screen(), 12), "") << "no rule, no totals";
    EXPECT_EQ(trimmed(screen(), 13), "");
    EXPECT_EQ(endTones(), 3);
}

TEST_F(ScreenListingTest, AFullLastPeriodOfACountNotWholePausesAndShowsAnEmptyPage) {
    // Unlike the exact 24 payments of a two-year loan, row 24 is not taken for the last one here,
    // so the listing pauses again and opens a third page.
    SampleLoan sample(5000, 0.18, 2.01); // about 24.1 payments: 24 rows, none of them last
    terminal.pressKey(ordinaryKey(' ')).pressKey(ordinaryKey(' '));
    EXPECT_EQ(list(sample), ListingEnd::completed);
    EXPECT_EQ(terminal.screensAtKeys.size(), 2U) << "a pause after row 24 too";
    EXPECT_EQ(at(screen(), 1, 1, 19), "AMOUNT OF LOAN  -> ");
    expectHeadings(screen());
    EXPECT_EQ(trimmed(screen(), 6), "") << "no rows under the headings";
    EXPECT_EQ(endTones(), 3);
}

TEST_F(ScreenListingTest, ABreakAtAPauseCountsAsAKey) {
    SampleLoan sample(1000, 0.12, 2);
    terminal.pressBreak();
    EXPECT_EQ(list(sample), ListingEnd::completed);
    EXPECT_EQ(endTones(), 3);
}

struct PauseKeyCase {
    const char* name;
    Key key;
    ListingEnd end;
    int endTones;
};

void PrintTo(const PauseKeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PauseKey : public ScreenListingTest, public testing::WithParamInterface<PauseKeyCase> {};

TEST_P(PauseKey, EscAbandonsTheListingAndAnyOtherKeyGoesOn) {
    SampleLoan sample(1000, 0.12, 2);
    terminal.pressKey(GetParam().key);
    EXPECT_EQ(list(sample), GetParam().end);
    EXPECT_EQ(endTones(), GetParam().endTones);
    // An abandoned listing leaves the white that was in force while it waited for the key; a
    // completed one ends in the yellow of the end signal.
    EXPECT_EQ(screen().foreground(),
              GetParam().end == ListingEnd::abandoned ? testColours.white : testColours.yellow);
    EXPECT_TRUE(terminal.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PauseKey,
    testing::Values(PauseKeyCase{"Esc", keys::esc, ListingEnd::abandoned, 0},
                    PauseKeyCase{"Letter", ordinaryKey('q'), ListingEnd::completed, 3},
                    PauseKeyCase{"F1", keys::f1, ListingEnd::completed, 3},
                    PauseKeyCase{"Down", keys::down, ListingEnd::completed, 3},
                    PauseKeyCase{"CtrlC", keys::ctrlC, ListingEnd::completed, 3}),
    test::NamedBy<&PauseKeyCase::name>{});

TEST_F(ScreenListingTest, WaitForKeyReturnsAnExtendedKeyWholeWithWhiteInForce) {
    terminal.pressKey(keys::f1);
    const Text key = waitForKey(console, testColours);
    // An extended key arrives as two characters, a zero and then its scan code, and both must be
    // returned.
    EXPECT_EQ(key, joinText(charText(0), charText(scanCodes::f1)));
    EXPECT_EQ(console.screen().foreground(), testColours.white);
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{24, 1})) << "nothing scrolled";
}

// A one-year loan asks for no key, so this break cannot be taken as a key at a pause. It comes out
// of the listing as BreakRequested before any end tone.
TEST_F(ScreenListingTest, ABreakBeforeTheEndSignalEndsTheListingThere) {
    SampleLoan sample(1000, 0.12, 1);
    terminal.requestBreak();
    EXPECT_THROW(list(sample), BreakRequested);
    EXPECT_EQ(endTones(), 0);
}

} // namespace
} // namespace amort
