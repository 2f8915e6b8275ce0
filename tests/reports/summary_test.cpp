/*
 * Checks the two-line loan summary in both its forms: on the screen by position and colour, and on
 * the printer byte by byte. Failures are provoked by a port that gives out after a set number of
 * bytes, or by a rate too large for its percent figure; the tests then check the step reported and
 * what had been put out before it. The printer tests share printedSummary as their reference, so a
 * change to that text also moves the offsets of the fault cases.
 */
#include "console/Console.h"
#include "console/printer/MemoryPrinterPort.h"
#include "console/printer/PrinterChannel.h"
#include "numeric/Step.h"
#include "reports/Summary.h"
#include "support/case_names.h"
#include "support/loan_samples.h"
#include "support/report_fixture.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <ostream>
#include <string>

namespace amort {
namespace {

class ScreenSummaryTest : public ReportScreenTest {
protected:
    void show(SampleLoan& sample) { showLoanSummary(console, testColours, sample.report()); }
    std::string at(int row, int column, std::size_t length) const {
        return textAt(console.screen(), row, column, length);
    }
};

TEST_F(ScreenSummaryTest, TheFiguresOfAOneYearLoanStandAtTheirColumns) {
    SampleLoan sample(1000, 0.12, 1);
    show(sample);

    EXPECT_EQ(at(1, 1, 19), "AMOUNT OF LOAN  -> ");
    EXPECT_EQ(at(1, 20, 9), "  1000.00");
    // The amount ends at column 28 and the second label starts at 50, so the 21 columns between
    // them must be blank.
    EXPECT_EQ(at(1, 29, 21), std::string(21, ' '));
    EXPECT_EQ(at(1, 50, 19), "INTEREST RATE   -> ");
    // The rate is shown as a percentage without fixed decimals: .12 gives 12, while the amount and
    // the payment have two decimals.
    EXPECT_EQ(at(1, 69, 9), "       12");
    EXPECT_EQ(at(2, 1, 19), "TERM IN YEARS   -> ");
    EXPECT_EQ(at(2, 20, 9), "        1");
    EXPECT_EQ(at(2, 29, 21), std::string(21, ' '));
    EXPECT_EQ(at(2, 50, 19), "MONTHLY PAYMENT -> ");
    EXPECT_EQ(at(2, 69, 9), "    88.85");
    EXPECT_EQ(trimmed(console.screen(), 3), "");
}

TEST_F(ScreenSummaryTest, IsRedOnBlueAndLeavesTheCursorAtRowThree) {
    SampleLoan sample(1000, 0.12, 1);
    show(sample);

    // The last field starts at column 69 and is nine wide, so the painted part of both rows ends
    // at 77.
    const std::uint8_t redOnBlue = attribute(testColours.red, testColours.blue);
    EXPECT_TRUE(paintedIn(console.screen(), 1, 1, 77, redOnBlue));
    EXPECT_TRUE(paintedIn(console.screen(), 2, 1, 77, redOnBlue));
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{3, 1}));
    EXPECT_EQ(console.screen().foreground(), testColours.red);
}

TEST_F(ScreenSummaryTest, ClearsWhatWasOnTheScreen) {
    // Row 12 is outside the rows the summary writes, so only clearing the screen can remove this
    // text.
    console.moveCursor(12, 1);
    console.writeText("left over from the loan entry");
    SampleLoan sample(1000, 0.12, 1);
    show(sample);
    EXPECT_EQ(trimmed(console.screen(), 12), "");
}

// The rate is given as a fraction and expected as a percentage: 0.095 is shown as 9.5.
struct FreeFigureCase {
    double annualRate;
    double termYears;
    const char* rateField; // columns 69 to 77 of row 1
    const char* termField; // columns 20 to 28 of row 2
};

void PrintTo(const FreeFigureCase& c, std::ostream* out) {
    *out << std::setprecision(10) << "rate " << c.annualRate << " shown \"" << c.rateField
         << "\", term " << c.termYears << " shown \"" << c.termField << '"';
}

class SummaryFreeFigures : public ScreenSummaryTest,
                           public testing::WithParamInterface<FreeFigureCase> {};

TEST_P(SummaryFreeFigures, AreRightAlignedInNineColumns) {
    // The 0.1 only serves to build the sample. The rate under test replaces it afterwards, so a
    // rate such as 123456.7 never has to yield a payment.
    SampleLoan sample(10000, 0.1, GetParam().termYears);
    // The summary shows the rate as typed, whatever payment it gave.
    sample.terms.annualRate = roundToReal(GetParam().annualRate);
    show(sample);
    EXPECT_EQ(at(1, 69, 9), GetParam().rateField);
    EXPECT_EQ(at(2, 20, 9), GetParam().termField);
}

// In the third case 123456.7 times 100 is 12345670, too long for plain digits, so it appears in
// exponent form and the field cuts it from the left.
INSTANTIATE_TEST_SUITE_P(Rates, SummaryFreeFigures,
                         testing::Values(FreeFigureCase{0.095, 5, "      9.5", "        5"},
                                         FreeFigureCase{0.0875, 2.5, "     8.75", "      2.5"},
                                         // " 1.234567E+07" keeps only its last nine characters.
                                         FreeFigureCase{123456.7, 1, "34567E+07", "        1"}),
                         test::NamedBy<&FreeFigureCase::annualRate>{});

TEST_F(ScreenSummaryTest, ARateTooLargeForItsPercentFailsAtStep1280AfterTheAmount) {
    SampleLoan sample(1000, 0.12, 1);
    // 1e37 still fits a Real, but the summary shows a percentage, and 100 times as much does not.
    sample.terms.annualRate = roundToReal(1e37);
    test::expectFatalError([&] { show(sample); }, FaultKind::overflow, 1280);
    // What came before the rate figure was written before it failed.
    EXPECT_EQ(trimmed(console.screen(), 1),
              "AMOUNT OF LOAN  ->   1000.00" + std::string(21, ' ') + "INTEREST RATE   ->");
}

// The printed summary of 1000 / .12 / 1, byte for byte.
const std::string printedSummary = "AMOUNT OF LOAN  ->   1000.00" + std::string(21, ' ') +
                                   "INTEREST RATE   ->        12\r\n"
                                   "TERM IN YEARS   ->         1" +
                                   std::string(21, ' ') + "MONTHLY PAYMENT ->     88.85\r\n\r\n";

TEST(PrintedSummary, IsTheTwoLinesAndOneEmptyLine) {
    MemoryPrinterPort port;
    PrinterChannel printer(&port);
    SampleLoan sample(1000, 0.12, 1);
    printLoanSummary(printer, sample.report());
    EXPECT_EQ(port.bytes(), printedSummary);
}

// bytesTaken is also the offset, counted from 0, of the byte that fails. With 19 bytes taken the
// label (0 to 18) is through and the first byte of the amount fails, which is reported as step
// 1120.
class PrintedSummaryFault : public testing::TestWithParam<PrinterFaultCase> {};

TEST_P(PrintedSummaryFault, NamesTheStepThatWasPrinting) {
    MemoryPrinterPort port;
    port.failAfter(GetParam().bytesTaken, PortStatus::outOfPaper);
    PrinterChannel printer(&port);
    SampleLoan sample(1000, 0.12, 1);
    test::expectFatalError([&] { printLoanSummary(printer, sample.report()); },
                           FaultKind::outOfPaper, GetParam().step);
    // The port must hold exactly the bytes before the failing one: nothing lost, nothing sent
    // after it.
    EXPECT_EQ(port.bytes(), printedSummary.substr(0, GetParam().bytesTaken));
}

// Offsets in the summary above: the amount label 0-18, the amount 19-27, the tab, rate label,
// rate and line end 28-78, the term label and term 79-106, the tab and payment label 107-146, the
// payment 147-155, its line end 156-157, the empty line 158-159.
INSTANTIATE_TEST_SUITE_P(Pieces, PrintedSummaryFault,
                         testing::Values(PrinterFaultCase{0, 530}, PrinterFaultCase{19, 1120},
                                         PrinterFaultCase{28, 540}, PrinterFaultCase{77, 540},
                                         PrinterFaultCase{79, 550}, PrinterFaultCase{107, 560},
                                         PrinterFaultCase{147, 1120}, PrinterFaultCase{156, 560},
                                         PrinterFaultCase{158, 570}),
                         printerFaultName);

// The overflow is the same as on the screen, but there it is reported at step 1280 and here at
// 540, the step that prints the rate.
TEST(PrintedSummary, ARateTooLargeFailsAtStep540) {
    MemoryPrinterPort port;
    PrinterChannel printer(&port);
    SampleLoan sample(1000, 0.12, 1);
    sample.terms.annualRate = roundToReal(1e37);
    test::expectFatalError([&] { printLoanSummary(printer, sample.report()); }, FaultKind::overflow,
                           540);
}

} // namespace
} // namespace amort
