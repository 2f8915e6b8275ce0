/*
 * Types scripted answers into a snapshot terminal, runs the loan entry on it, and checks what
 * comes out: the text and colours of the screen, the LoanTerms, the tones and the bytes sent to
 * the printer port. The keys are queued before the entry function is called, so a test must type
 * answers for the questions that function will ask, in their order. Later steps read on from the
 * same queue, which is why tests of the payment date run enterLoanTerms first. A refused month
 * makes enterFirstPaymentDate throw LoanEntryRestart, and enterLoan deals with that itself by
 * starting over.
 */
#include "console/Console.h"
#include "console/printer/MemoryPrinterPort.h"
#include "console/printer/PrinterChannel.h"
#include "entry/LoanEntry.h"
#include "numeric/Step.h"
#include "support/case_names.h"
#include "support/loan_samples.h"
#include "support/report_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

namespace amort {
namespace {

constexpr int beepHertz = 800;

class LoanEntryTest : public testing::Test {
protected:
    // Members are built in the order they are declared: console on terminal, printer on port, and
    // desk from console, printer and terms. A member must therefore stay below those it is built
    // from.
    SnapshotTerminal terminal;
    Console console{terminal};
    MemoryPrinterPort port;
    PrinterChannel printer{&port};
    LoanTerms terms;
    LoanEntryDesk desk{console, printer, testColours, terms};

    void SetUp() override {
        // Fixes the current year: 2024 shows up in the hint on row 12 and is the year taken for an
        // answer shorter than four characters.
        terminal.setToday({2024, 5, 17});
        console.setColours(testColours.white, testColours.blue, testColours.blue);
    }
    void answer(std::string_view text) {
        terminal.typeText(text).pressEnter();
        // One more than the text, for the Enter key: "1000" adds 5.
        keysTyped += text.size() + 1;
    }
    // Keys queued so far, which is also the index in screensAtKeys of the next key to be queued.
    std::size_t keysTyped = 0;
    void answerTerms(std::string_view amount = "1000", std::string_view rate = ".12",
                     std::string_view term = "1") {
        answer(amount);
        answer(rate);
        answer(term);
    }
    int beeps() const {
        int count = 0;
        for (const ToneRecord& tone : terminal.tones()) {
            count += tone.hertz == beepHertz ? 1 : 0;
        }
        return count;
    }
    const TextScreen& screen() const { return console.screen(); }
};

struct ScreenRow {
    int row;
    const char* text;
    // Points to a member of ColourScheme and is applied to testColours in the check; null stands
    // for an empty row, which has no character to look at.
    int ColourScheme::*colour; // of the row's first character
};

// The loan entry screen of 1000 / .12 / 1, first payment in month 1 of the current year, no
// printer.
constexpr std::array<ScreenRow, 16> entryScreen = {{
    {1, "", nullptr},
    {2, "ENTER AMOUNT OF LOAN -> 1000", &ColourScheme::white},
    {3, "", nullptr},
    {4, "enter 10% as .10    9 1/2% as .095 etc.", &ColourScheme::lightCyan},
    {5, "ENTER ANNUAL INTEREST RATE -> .12", &ColourScheme::white},
    {6, "", nullptr},
    {7, "ENTER TERM IN YEARS -> 1", &ColourScheme::white},
    {8, "", nullptr},
    {9, "enter number of the month....or spell it", &ColourScheme::lightCyan},
    {10, "MONTH OF FIRST PAYMENT -> 1", &ColourScheme::white},
    {11, "", nullptr},
    {12, "If year of 1st.pymt.is 2024 THEN PRESS <RET>", &ColourScheme::white},
    {13, "....OTHERWISE ENTER ALL 4 DIGITS OF YEAR", &ColourScheme::white},
    {14, "", nullptr},
    {15, "TRANSFER TO PRINTER (Y/N) N", &ColourScheme::white},
    {16, "", nullptr},
}};

TEST_F(LoanEntryTest, ACompleteEntryFillsTheScreenRowByRow) {
    answerTerms();
    answer("1");
    answer("");
    answer("N");
    EXPECT_FALSE(enterLoan(desk));

    for (const ScreenRow& expected : entryScreen) {
        EXPECT_EQ(trimmed(screen(), expected.row), expected.text) << "row " << expected.row;
        if (expected.colour != nullptr) {
            // The last character of the row is checked as well as the first; the span between is
            // left out because row 12 has the year in another colour.
            const int length = static_cast<int>(std::string_view(expected.text).size());
            EXPECT_TRUE(paintedIn(screen(), expected.row, 1, 1,
                                  attribute(testColours.*expected.colour, testColours.blue)));
            EXPECT_TRUE(paintedIn(screen(), expected.row, length, length,
                                  attribute(testColours.*expected.colour, testColours.blue)));
        }
    }
    // Only the year of the hint is in lightCyan.
    const std::uint8_t cyan = attribute(testColours.lightCyan, testColours.blue);
    const std::uint8_t white = attribute(testColours.white, testColours.blue);
    // "If year of 1st.pymt.is " takes 23 columns, so the four digits of the year stand in 24 to
    // 27.
    EXPECT_TRUE(paintedIn(screen(), 12, 1, 23, white));
    EXPECT_TRUE(paintedIn(screen(), 12, 24, 27, cyan));
    EXPECT_TRUE(paintedIn(screen(), 12, 28, 45, white));
    EXPECT_EQ(screen().cursor(), (ScreenPosition{17, 1}));
    EXPECT_EQ(screen().foreground(), testColours.white);
}

TEST_F(LoanEntryTest, TheAnswersAreStoredAsTyped) {
    answerTerms("10000", ".10", "");
    enterLoanTerms(desk);
    EXPECT_EQ(terms.amount, Real::exact(10000));
    // .10 has no exact binary form, so the expected rate is 0.1 rounded to a Real, not an exact
    // value as for the whole numbers.
    EXPECT_EQ(terms.annualRate, roundToReal(0.1));
    EXPECT_EQ(terms.termYears, Real::exact(0)) << "an empty answer is 0";
}

TEST_F(LoanEntryTest, ARefusedAnswerMovesTheLaterRowsDownByTwo) {
    // The refused answer takes row 2 and the message row 3, and the question comes again on row 4.
    // Later rows follow: the hint on rates goes from 4 to 6, the term question from 7 to 9.
    answer("12A");
    answerTerms();
    enterLoanTerms(desk);
    EXPECT_EQ(trimmed(screen(), 2), "ENTER AMOUNT OF LOAN -> 12A");
    EXPECT_EQ(trimmed(screen(), 3), "?Redo from start");
    EXPECT_EQ(trimmed(screen(), 4), "ENTER AMOUNT OF LOAN -> 1000");
    EXPECT_EQ(trimmed(screen(), 6), "enter 10% as .10    9 1/2% as .095 etc.");
    EXPECT_EQ(trimmed(screen(), 9), "ENTER TERM IN YEARS -> 1");
    EXPECT_EQ(terms.amount, Real::exact(1000));
}

struct MonthCase {
    const char* answer;
    double firstMonth;
    // In the samples this is 3 times the whole month minus 2: 12.9 gives 3 * 12 - 2 = 34, and 5
    // gives 13.
    double monthPosition;
};

void PrintTo(const MonthCase& c, std::ostream* out) {
    *out << '"' << c.answer << "\" gives month " << c.firstMonth << ", name position "
         << c.monthPosition;
}

class MonthAnswer : public LoanEntryTest, public testing::WithParamInterface<MonthCase> {};

TEST_P(MonthAnswer, GivesTheMonthAndThePositionOfItsName) {
    answerTerms();
    answer(GetParam().answer);
    answer("");
    enterLoanTerms(desk);
    enterFirstPaymentDate(desk);
    EXPECT_EQ(terms.firstMonth, roundToReal(GetParam().firstMonth));
    EXPECT_EQ(terms.monthPosition, roundToReal(GetParam().monthPosition));
    EXPECT_EQ(beeps(), 0);
}

// A leading number wins over the name after it, so 5JUNE is month 5, whereas JAN5 begins with a
// letter and is read by its name. A fraction stays in the month but does not move the position.
INSTANTIATE_TEST_SUITE_P(NumbersAndNames, MonthAnswer,
                         testing::Values(MonthCase{"1", 1, 1}, MonthCase{"12", 12, 34},
                                         MonthCase{"12.9", 12.9, 34}, MonthCase{"2.5", 2.5, 4},
                                         MonthCase{"5JUNE", 5, 13}, MonthCase{"JAN", 1, 1},
                                         MonthCase{"JANUARY", 1, 1}, MonthCase{"JAN5", 1, 1},
                                         MonthCase{"DECEMBER", 12, 34}),
                         test::NamedBy<&MonthCase::answer>{});

struct InvalidMonthCase {
    const char* answer;
    int beeps;
};

void PrintTo(const InvalidMonthCase& c, std::ostream* out) {
    *out << '"' << c.answer << "\" with " << c.beeps << " beeps";
}

class InvalidMonth : public LoanEntryTest, public testing::WithParamInterface<InvalidMonthCase> {};

TEST_P(InvalidMonth, BeepsAndStartsTheEntryAgainOnAClearedScreen) {
    answerTerms();
    answer(GetParam().answer);
    // Must be taken before the second set of answers is queued. With "13" the first entry uses 5 +
    // 4 + 2 + 3 = 14 keys, so index 14 is the "2" of 2000.
    const std::size_t firstKeyOfSecondEntry = keysTyped;
    answerTerms("2000");
    answer("3");
    answer("");
    answer("N");
    EXPECT_FALSE(enterLoan(desk));

    EXPECT_EQ(beeps(), GetParam().beeps);
    // The screen as the second entry's first key came: cleared, the first prompt on row 2.
    ASSERT_GT(terminal.screensAtKeys.size(), firstKeyOfSecondEntry);
    const TextScreen& restarted = terminal.screensAtKeys[firstKeyOfSecondEntry];
    EXPECT_EQ(trimmed(restarted, 2), "ENTER AMOUNT OF LOAN ->");
    for (int row = 3; row <= TextScreen::rows; ++row) {
        EXPECT_EQ(trimmed(restarted, row), "") << "row " << row;
    }
    EXPECT_EQ(terms.amount, Real::exact(2000));
    EXPECT_EQ(terms.firstMonth, Real::exact(3));
}

// One beep answers a number of 13 or more. Two answer zero, a negative number, an empty text and a
// name that does not match, be it in small letters or shorter than three.
INSTANTIATE_TEST_SUITE_P(Months, InvalidMonth,
                         testing::Values(InvalidMonthCase{"13", 1}, InvalidMonthCase{"99", 1},
                                         InvalidMonthCase{"Jan", 2}, InvalidMonthCase{"jan", 2},
                                         InvalidMonthCase{"JA", 2}, InvalidMonthCase{"0", 2},
                                         InvalidMonthCase{"-3", 2}, InvalidMonthCase{"", 2}),
                         test::NamedBy<&InvalidMonthCase::answer>{});

TEST_F(LoanEntryTest, TwoBeepsSoundOneAfterTheOther) {
    answerTerms();
    // No year answer is queued, since the exception comes before the year is asked.
    answer("Jan");
    enterLoanTerms(desk);
    EXPECT_THROW(enterFirstPaymentDate(desk), LoanEntryRestart);
    const std::vector<ToneRecord>& tones = terminal.tones();
    // Ends the test on failure, because the lines below index both tones and read the stop time of
    // the first.
    ASSERT_EQ(tones.size(), 2U);
    ASSERT_TRUE(tones[0].stop.has_value());
    EXPECT_GE(tones[1].start, *tones[0].stop);
}

TEST_F(LoanEntryTest, AMonthTooLargeToConvertIsTheFatalErrorOfStep400) {
    answerTerms();
    // 1E39 is above the largest Real, about 1.7E38. Unlike 13, it ends in a fault and not in beeps
    // and a restart.
    answer("1E39");
    enterLoanTerms(desk);
    test::expectFatalError([&] { enterFirstPaymentDate(desk); }, FaultKind::overflow, 400);
}

struct YearCase {
    const char* answer;
    const char* yearAnswer;
    double firstYear;
};

void PrintTo(const YearCase& c, std::ostream* out) {
    *out << '"' << c.answer << "\" keeps \"" << c.yearAnswer << "\", year " << c.firstYear;
}

class YearAnswer : public LoanEntryTest, public testing::WithParamInterface<YearCase> {};

TEST_P(YearAnswer, KeepsTheLastFourCharactersOrTakesTheCurrentYear) {
    answerTerms();
    answer("1");
    answer(GetParam().answer);
    enterLoanTerms(desk);
    enterFirstPaymentDate(desk);
    EXPECT_EQ(terms.yearAnswer, Text(GetParam().yearAnswer));
    EXPECT_EQ(terms.firstYear, roundToReal(GetParam().firstYear));
}

// The length decides: 86 is shorter than four characters and gives way to the current year, while
// 19865 loses its first digit. ABCD is long enough to be kept, though it converts to 0.
INSTANTIATE_TEST_SUITE_P(Years, YearAnswer,
                         testing::Values(YearCase{"", "2024", 2024}, YearCase{"86", "2024", 2024},
                                         YearCase{"1986", "1986", 1986},
                                         YearCase{"01986", "1986", 1986},
                                         YearCase{"19865", "9865", 9865},
                                         YearCase{"ABCD", "ABCD", 0}),
                         test::NamedBy<&YearCase::answer>{});

struct PrinterCase {
    const char* answer;
    bool printCopy;
    int cursorRow; // where the engine starts, below the question on row 15
};

void PrintTo(const PrinterCase& c, std::ostream* out) {
    *out << '"' << c.answer << (c.printCopy ? "\" prints" : "\" lists on the screen")
         << ", cursor on row " << c.cursorRow;
}

class PrinterAnswer : public LoanEntryTest, public testing::WithParamInterface<PrinterCase> {};

TEST_P(PrinterAnswer, OnlyYesPreparesThePrinter) {
    answerTerms();
    answer("1");
    answer("");
    answer(GetParam().answer);
    EXPECT_EQ(enterLoan(desk), GetParam().printCopy);
    // Choosing the printer sends these bytes at once, before enterLoan returns; for the other
    // answers the port must stay empty.
    EXPECT_EQ(port.bytes(), GetParam().printCopy ? std::string("\x1bO\r\n\r\n") : std::string());
    EXPECT_EQ(screen().cursor(), (ScreenPosition{GetParam().cursorRow, 1}));
}

// Either case of the letter counts as yes, but it must be the whole answer: YES is taken as no.
INSTANTIATE_TEST_SUITE_P(Answers, PrinterAnswer,
                         testing::Values(PrinterCase{"Y", true, 16}, PrinterCase{"y", true, 16},
                                         PrinterCase{"N", false, 17}, PrinterCase{"YES", false, 17},
                                         PrinterCase{"", false, 17}),
                         test::NamedBy<&PrinterCase::answer>{});

TEST_F(LoanEntryTest, APrinterThatIsNotThereFailsAtTheSetUpStep) {
    // A channel without a port can be built; the fault comes when the answer Y makes choosePrinter
    // use it.
    PrinterChannel noPrinter(nullptr);
    LoanEntryDesk noPrinterDesk{console, noPrinter, testColours, terms};
    answer("Y");
    test::expectFatalError([&] { (void)choosePrinter(noPrinterDesk); },
                           FaultKind::deviceUnavailable, 470);
}

} // namespace
} // namespace amort
