/*
 * Compares two ways to the same printer bytes: a scripted run of the whole program with a memory
 * port as its printer, and a writer fed directly with a computed loan. Each sample loan takes both
 * paths with the same answers and the same date, and the two byte strings must be equal. Entries
 * refused before printing are tested apart and must give no bytes.
 */
#include "run/Program.h"
#include "schedule/LoanOutcome.h"
#include "schedule/PrinterFormat.h"
#include "support/case_names.h"
#include "support/run_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace amort {
namespace {

struct PrintedCase {
    const char* amount;
    const char* rate;
    const char* term;
    const char* month;
    bool runEnds; // a fatal error ends the run before the another-loan question
};

void PrintTo(const PrintedCase& loan, std::ostream* out) {
    *out << loan.amount << " at " << loan.rate << " for " << loan.term << " years from month "
         << loan.month;
}

// gtest takes just letters, digits and underscores in a parameter name and wants each name unique,
// so the text with its dots and spaces goes through caseName.
std::string loanName(const testing::TestParamInfo<PrintedCase>& info) {
    const PrintedCase& loan = info.param;
    return test::caseName(std::string(loan.amount) + " at " + loan.rate + " for " + loan.term +
                          " from " + loan.month);
}

class PrinterFormat : public testing::TestWithParam<PrintedCase> {
protected:
    // The printer bytes of one loan printed by a whole run of the program.
    static std::string printedByTheProgram(const PrintedCase& loan) {
        SnapshotTerminal terminal;
        // Must be the same day as the "04-07-1986" in writtenByTheFormat, or the two paths would
        // work from different dates.
        terminal.setToday({1986, 4, 7});
        MemoryPrinterPort port;
        RunScript script(terminal);
        script.start();
        script.loan(loan.amount, loan.rate, loan.term, "Y", loan.month, "1986");
        if (!loan.runEnds) {
            script.answer("N");
        }
        runProgram(terminal, &port);
        return port.bytes();
    }
    static std::string writtenByTheFormat(const PrintedCase& loan) {
        LoanOutcome outcome =
            computeLoan({loan.amount, loan.rate, loan.term, loan.month, "1986", ""}, "04-07-1986");
        RecordBuffer out;
        makePrinterWriter({})->writeLoan(outcome, out);
        return out.text;
    }
};

TEST_P(PrinterFormat, GivesTheBytesTheProgramSendsToThePrinter) {
    const std::string expected = printedByTheProgram(GetParam());
    // Two empty strings are equal too, so without this check a run that printed nothing could
    // pass.
    ASSERT_FALSE(expected.empty());
    // With the comparison inside EXPECT_TRUE, a failure doesn't dump both listings into the test
    // log.
    EXPECT_TRUE(writtenByTheFormat(GetParam()) == expected);
}

// A term of 4.5 years is 54 whole months, while 2.55 years is 30.6, so both whole and broken
// payment counts are compared.
INSTANTIATE_TEST_SUITE_P(Loans, PrinterFormat,
                         testing::Values(PrintedCase{"1000", ".12", "1", "1", false},
                                         PrintedCase{"100000", ".10", "30", "NOV", false},
                                         PrintedCase{"5000", ".18", "4.5", "2.5", false},
                                         PrintedCase{"5000", ".18", "2.55", "12", false},
                                         // Only the set-up goes out before the payment fails.
                                         PrintedCase{"1000", "0", "1", "1", true}),
                         loanName);

TEST(PrinterFormatErrors, AnEntryThatNeverReachesThePrinterQuestionGivesNoBytes) {
    for (const char* month : {"13", "jan", ""}) {
        LoanOutcome outcome = computeLoan({"1000", ".12", "1", month, "1986", ""}, "04-07-1986");
        ASSERT_TRUE(outcome.error.has_value());
        RecordBuffer out;
        makePrinterWriter({})->writeLoan(outcome, out);
        EXPECT_EQ(out.text, "") << "month " << month;
    }
}

} // namespace
} // namespace amort
