/*
 * Checks the texts of the loan figures at three levels: single figures cut or padded to their
 * width, the summary's four figures, and whole lines with labels, headings and line ends. Most
 * expected texts are written out in tables, character for character, since the blanks decide the
 * column a figure ends in. The figures made in place are also held against the Text functions, so
 * a change to one form has to be made in the other.
 */
#include "engine/Payment.h"
#include "numeric/NumberText.h"
#include "reports/Figures.h"
#include "support/loan_samples.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

// The text at columns [first, last] (counted from 1) of a one-line layout.
std::string columns(const Text& line, int first, int last) {
    // Column 1 is offset 0, and both ends count: columns 69 to 78 are ten characters from offset
    // 68. A range that runs past the end gives what is left of the line.
    return line.bytes().substr(static_cast<std::size_t>(first - 1),
                               static_cast<std::size_t>(last - first + 1));
}

struct AlignCase {
    const char* text;
    int width;
    const char* expected;
};

// The last `width` characters of ten blanks and the text: " 10000" at width 4 loses its front and
// shows "0000", and an empty text gives blanks alone.
const AlignCase alignCases[] = {
    {" 1", 4, "   1"},
    {" 1000", 4, "1000"},
    {" 10000", 4, "0000"},
    {" 12", 9, "       12"},
    {" 1.234568E+07", 9, "34568E+07"},
    {"", 3, "   "},
    {"-9.5", 9, "     -9.5"},
};

TEST(RightAlign, PadsWithTenBlanksAndKeepsTheLastCharacters) {
    for (const AlignCase& sample : alignCases) {
        EXPECT_EQ(rightAlign(sample.text, sample.width).bytes(), sample.expected) << sample.text;
    }
    // Wider than pad and text together: only what there is.
    EXPECT_EQ(rightAlign(" 1", 20).bytes(), std::string(10, ' ') + " 1");
}

// The rate is a fraction of one, not a percentage: 0.12 is shown as 12.
LoanTerms loan(double amount, double annualRate, double termYears) {
    LoanTerms terms;
    terms.amount = roundToReal(amount);
    terms.annualRate = roundToReal(annualRate);
    terms.termYears = roundToReal(termYears);
    return terms;
}

// The three terms of a loan, then the four texts of its summary, each nine characters wide with
// its leading blanks.
struct SummaryCase {
    double amount, annualRate, termYears;
    const char *amountText, *rateText, *termText, *paymentText;
};

const SummaryCase summaryCases[] = {
    {1000, 0.12, 1, "  1000.00", "       12", "        1", "    88.85"},
    {10000, 0.095, 5, " 10000.00", "      9.5", "        5", "   210.02"},
    {1000, 0.0875, 2.5, "  1000.00", "     8.75", "      2.5", "    37.23"},
};

TEST(SummaryFigures, AsTheSummaryShowsThem) {
    for (const SummaryCase& sample : summaryCases) {
        const LoanTerms terms = loan(sample.amount, sample.annualRate, sample.termYears);
        const SummaryFigures figures = summaryFigures(terms, computePayment(terms));
        EXPECT_EQ(figures.amount.bytes(), sample.amountText);
        EXPECT_EQ(figures.rate.bytes(), sample.rateText);
        EXPECT_EQ(figures.term.bytes(), sample.termText);
        EXPECT_EQ(figures.payment.bytes(), sample.paymentText);
    }
}

// The summary shows 100 x rate, and 100 x 1e37 overflows a Real. The error must name the step the
// caller passed, whichever it is; the payment plays no part and stays at its default.
TEST(SummaryFigures, RateOverflowIsTheCallersStep) {
    const LoanTerms terms = loan(1000, 1e37, 1);
    Payment payment;
    for (const int step : {screenRateStep, 540}) {
        test::expectFatalError([&] { summaryFigures(terms, payment, step); }, FaultKind::overflow,
                               step);
    }
}

// Label, blank and figure take 28 columns and 21 blanks follow, so the second label of both lines
// starts in column 50.
TEST(SummaryLines, LabelsAndFiguresAtTheirColumns) {
    const LoanTerms terms = loan(1000, 0.12, 1);
    const Text lines = summaryLines(terms, computePayment(terms));
    EXPECT_EQ(lines.bytes(), "AMOUNT OF LOAN  ->   1000.00" + std::string(21, ' ') +
                                 "INTEREST RATE   ->        12\n"
                                 "TERM IN YEARS   ->         1" +
                                 std::string(21, ' ') + "MONTHLY PAYMENT ->     88.85\n");
}

// The first month of 1000 at 0.12 over one year: interest 1000 x 0.12 / 12 = 10, principal 88.85 -
// 10 = 78.85, balance 1000 - 78.85 = 921.15.
ScheduleRow firstRowOfOneYear() {
    ScheduleRow row;
    row.paymentNumber = Real::exact(1);
    row.monthName = "JAN";
    row.yearText = "1986";
    row.interest = roundToReal(10);
    row.principal = roundToReal(78.85);
    row.balance = roundToReal(921.15);
    row.totalInterest = roundToReal(10);
    return row;
}

// The figures in place are the Text figures, character for character, for payment numbers of
// every width (cut to their last four characters) and money figures of every form.
TEST(FigureInPlace, EqualsTheTextFigures) {
    struct InPlaceCase {
        double value;
        const char* rowNumber; // the free form cut to its last four characters
        const char* amount;
    };
    // Cutting to four keeps the end of the text, whatever it is: 88.85 leaves "8.85" and 1e30
    // leaves "E+30". 999999.99 becomes 1000000 when rounded to a Real, hence "0000" and an amount
    // too wide for its nine places, marked with "%".
    const InPlaceCase cases[] = {
        {0.0, "   0", "     0.00"},           {1.0, "   1", "     1.00"},
        {12.0, "  12", "    12.00"},          {360.0, " 360", "   360.00"},
        {1000.0, "1000", "  1000.00"},        {12345.0, "2345", " 12345.00"},
        {16777216.0, "E+07", "%16777216.00"}, {-5.0, "  -5", "    -5.00"},
        {0.5, "  .5", "     0.50"},           {88.85, "8.85", "    88.85"},
        {-78.85, "8.85", "   -78.85"},        {999999.99, "0000", "%1000000.00"},
        {1498644.0, "8644", "%1498644.00"},   {1e30, "E+30", "% 10000.00E+26"},
        {-1e-20, "E-20", "    -0.00"},
    };
    for (const InPlaceCase& sample : cases) {
        const Real x = roundToReal(sample.value);
        EXPECT_EQ(rowNumberFigure(x).view(), sample.rowNumber) << sample.value;
        EXPECT_EQ(rightAlign(numberToText(x), 4).bytes(), sample.rowNumber) << sample.value;
        EXPECT_EQ(amountFigure(x).view(), sample.amount) << sample.value;
        EXPECT_EQ(formatAmount(x).bytes(), sample.amount) << sample.value;
    }
    EXPECT_EQ(amountFigure(roundToReal(5.5)).trimmed(), "5.50");
    EXPECT_EQ(rowNumberFigure(roundToReal(7)).trimmed(), "7");
}

// Every payment number a schedule that ends can have, against the free form cut to four.
TEST(FigureInPlace, WholePaymentNumbersAreTheirFreeFormCutToFour) {
    std::array<char, figureCapacity> free{};
    for (std::uint32_t whole = 0; whole < 10000000; ++whole) {
        const Real x = Real::exact(whole);
        const std::string text(free.data(), numberToTextInto(x, free.data()));
        // The free form starts with a blank for the sign: " 12345" is cut to "2345", while " 7" is
        // filled up to "   7".
        const std::string expected = text.size() >= 4 ? text.substr(text.size() - 4)
                                                      : std::string(4 - text.size(), ' ') + text;
        // Stops at the first number that differs; going on could print millions of failures.
        ASSERT_EQ(rowNumberFigure(x).view(), expected) << whole;
    }
}

struct ColumnCase {
    bool heading; // the heading line, else the row
    int first, last;
    const char* text;
};

// Each figure ends in the last column of its heading.
const ColumnCase columnCases[] = {
    {false, 1, 4, "   1"},          {false, 5, 7, "   "},         {false, 8, 15, "JAN 1986"},
    {false, 19, 27, "    10.00"},   {false, 35, 43, "    78.85"}, {false, 52, 60, "   921.15"},
    {false, 69, 78, "    10.00\n"}, {true, 1, 4, "PMT#"},         {true, 8, 15, "DATE DUE"},
    {true, 20, 27, "INTEREST"},     {true, 35, 43, "PRINCIPLE"},  {true, 52, 60, "PRINC.BAL"},
    {true, 70, 78, "TOT.INT.\n"},
};

TEST(RowLine, FiguresEndUnderTheirHeadings) {
    const Text row = rowLine(firstRowOfOneYear());
    const Text headings = headingLine();
    // 77 columns and the line end. The ranges below rely on it, the last of them taking in the
    // line end as column 78.
    ASSERT_EQ(row.length(), 78);
    for (const ColumnCase& sample : columnCases) {
        EXPECT_EQ(columns(sample.heading ? headings : row, sample.first, sample.last), sample.text)
            << sample.first;
    }
}

TEST(RowLine, LongFiguresWrapAsOnTheScreen) {
    ScheduleRow row = firstRowOfOneYear();
    row.totalInterest = roundToReal(1e30);
    const std::string figure = formatAmount(row.totalInterest).bytes();
    ASSERT_GT(figure.size(), 12U); // more than the 12 columns from 69 to 80
    const std::string line = rowLine(row).bytes();
    // 1e30 shows as "% 10000.00E+26", 14 characters: twelve fill columns 69 to 80 and "26" goes on
    // the next line, before the row's own line end.
    EXPECT_EQ(line.substr(68), figure.substr(0, 12) + "\n" + figure.substr(12) + "\n");
}

} // namespace
} // namespace amort
