#include "console/Console.h"
#include "console/printer/MemoryPrinterPort.h"
#include "console/printer/PrinterChannel.h"
#include "numeric/Step.h"
#include "reports/PrintedListing.h"
#include "support/loan_samples.h"
#include "support/report_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace amort {
namespace {

const std::string headingLine = "PMT#   DATE DUE    INTEREST       PRINCIPLE        PRINC.BAL    "
                                "     TOT.INT.";
const std::string lineEnd = "\r\n";

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// One letter per printed line: S a summary line, E empty, H the headings, R a payment row.
char kindOf(const std::string& line) {
    if (line.empty()) {
        return 'E';
    }
    if (line == headingLine) {
        return 'H';
    }
    if (line.rfind("AMOUNT OF LOAN", 0) == 0 || line.rfind("TERM IN YEARS", 0) == 0) {
        return 'S';
    }
    return 'R';
}

struct PrintedLoan {
    SampleLoan sample;
    MemoryPrinterPort port;
    PrinterChannel printer{&port};

    explicit PrintedLoan(double termYears) : sample(100000, 0.10, termYears) {}
    void print() { printListing(printer, sample.report()); }
};

struct PagingCase {
    double termYears;
    int payments;
};

void PrintTo(const PagingCase& c, std::ostream* out) {
    *out << c.termYears << " years, " << c.payments << " payments";
}

class PrintedPaging : public testing::TestWithParam<PagingCase> {};

// The pages as they should come: the first with the summary, one empty line and the headings,
// every further one after its form feed with five empty lines and the headings; 54 rows a page;
// two empty lines after the last row (or after the last headings when the rows fill the page).
std::vector<std::string> expectedPageKinds(int payments) {
    std::vector<std::string> pages;
    int rowsLeft = payments;
    for (bool first = true; first || rowsLeft >= 0; first = false) {
        std::string kinds = first ? "SSEH" : "EEEEEH";
        const int rows = std::min(rowsLeft, 54);
        kinds += std::string(rows, 'R');
        rowsLeft -= 54;
        if (rowsLeft < 0) {
            kinds += "EE";
        }
        pages.push_back(kinds + 'E'); // the split leaves an empty part after the last line end
    }
    return pages;
}

TEST_P(PrintedPaging, BreaksAPageAfterEvery54RowsAndRepeatsTheHeadings) {
    PrintedLoan loan(GetParam().termYears);
    ASSERT_EQ(loan.sample.payment.paymentCount, Real::exact(GetParam().payments));
    loan.print();

    const std::vector<std::string> pages = split(loan.port.bytes(), "\f");
    const std::vector<std::string> expected = expectedPageKinds(GetParam().payments);
    ASSERT_EQ(pages.size(), expected.size());
    int nextRow = 1;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::string kinds;
        for (const std::string& line : split(pages[page], lineEnd)) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a stray line end";
            EXPECT_LE(line.size(), 80U);
            kinds += kindOf(line);
            if (kindOf(line) == 'R') {
                EXPECT_EQ(std::stoi(line.substr(0, 4)), nextRow++);
            }
        }
        EXPECT_EQ(kinds, expected[page]) << "page " << page + 1;
    }
    EXPECT_EQ(nextRow, GetParam().payments + 1);
    ASSERT_EQ(loan.port.jobs().size(), 1U) << "the listing hands its job over";
    EXPECT_EQ(loan.port.jobs()[0], loan.port.bytes());
}

// 4.5 years: the rows fill the only page, so a form feed and headings without rows follow.
INSTANTIATE_TEST_SUITE_P(Terms, PrintedPaging,
                         testing::Values(PagingCase{1, 12}, PagingCase{4.5, 54}, PagingCase{5, 60},
                                         PagingCase{30, 360}),
                         [](const testing::TestParamInfo<PagingCase>& paging) {
                             return std::to_string(paging.param.payments) + "payments";
                         });

// Page numbers count from 1 in every listing: the second loan's first page has the summary and
// no empty lines before its headings, and its page breaks come after the same rows.
TEST(PrintedListing, TheNextListingStartsAtPageOne) {
    PrintedLoan loan(5);
    loan.print();
    loan.print();
    ASSERT_EQ(loan.port.jobs().size(), 2U);
    EXPECT_EQ(loan.port.jobs()[1], loan.port.jobs()[0]);
    EXPECT_EQ(split(loan.port.jobs()[1], "\f").size(), 2U);
}

TEST(PrintedListing, PrintsTheRowsAsTheScreenShowsThem) {
    PrintedLoan loan(30);
    loan.print();
    const std::vector<std::string> lines = split(loan.port.bytes(), lineEnd);
    ASSERT_GT(lines.size(), 5U);
    EXPECT_EQ(lines[0], "AMOUNT OF LOAN  -> 100000.00                     INTEREST RATE   ->   "
                        "     10");
    EXPECT_EQ(lines[1], "TERM IN YEARS   ->        30                     MONTHLY PAYMENT ->  "
                        "  877.57");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], headingLine);
    // Columns 1-4, 8-15, 19-27, 35-43, 52-60 and 69-77.
    EXPECT_EQ(lines[4], "   1   JAN 1986      833.33           44.24         99955.76         "
                        "  833.33");
    EXPECT_EQ(lines[5], "   2   FEB 1986      832.96           44.61         99911.16         "
                        " 1666.29");
    // The last page: rows 325 to 360, then the two closing line ends.
    const std::string& bytes = loan.port.bytes();
    const std::string lastPage = bytes.substr(bytes.rfind('\f') + 1);
    EXPECT_EQ(lastPage.substr(0, 10), "\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(lastPage.substr(10, headingLine.size()), headingLine);
    EXPECT_EQ(lastPage.substr(10 + headingLine.size() + 2, 4), " 325");
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "\r\n\r\n\r\n");
    const std::vector<std::string> lastLines = split(lastPage, lineEnd);
    EXPECT_EQ(lastLines[lastLines.size() - 4].substr(0, 15), " 360   DEC 2015");
    EXPECT_EQ(lastLines[lastLines.size() - 4].substr(51, 9), "     0.00");
}

class PrintedListingFault : public testing::TestWithParam<PrinterFaultCase> {};

// Byte by byte, and in the blocks of a file or a spooler, where the byte that fails is found
// only when its block is handed over, steps after the one that sent it.
TEST_P(PrintedListingFault, NamesThePartOfThePageThatWasPrinting) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{4096}}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        PrintedLoan loan(5);
        loan.port.takeInBlocksOf(block);
        loan.port.failAfter(GetParam().bytesTaken, PortStatus::failed);
        test::expectFatalError([&] { loan.print(); }, FaultKind::deviceFault, GetParam().step);
        EXPECT_EQ(loan.port.bytes().size(), GetParam().bytesTaken) << "what was sent stays sent";
    }
}

// A 30-year listing goes in blocks: the bytes as byte by byte, in a few dozen hand-overs.
TEST(PrintedListingBlocks, AreTheSameBytesInTensOfHandOvers) {
    PrintedLoan byteByByte(30);
    byteByByte.print();
    PrintedLoan inBlocks(30);
    inBlocks.port.takeInBlocksOf(4096);
    inBlocks.print();
    EXPECT_EQ(inBlocks.port.bytes(), byteByByte.port.bytes());
    EXPECT_EQ(inBlocks.port.jobs(), byteByByte.port.jobs());
    const std::size_t bytes = inBlocks.port.bytes().size();
    EXPECT_GT(bytes, 20000U);
    // The first byte goes alone (send), then the full blocks, the rest at the end of the job.
    EXPECT_EQ(inBlocks.port.blocksTaken(), (bytes - 1 + 4095) / 4096);
}

// A 60-payment loan: the summary and its empty line take 160 bytes, the headings and every row 79
// (77 characters and the line end). Row 1 starts at 239: its number 239-242, the tab and date
// 243-253, the amounts from 254, the line end at 316. Row 54 ends at 4504; the form feed is 4505,
// the five empty lines 4506-4515, the headings 4516-4594, rows 55-60 up to 5068, the closing lines
// from 5069.
INSTANTIATE_TEST_SUITE_P(Offsets, PrintedListingFault,
                         testing::Values(PrinterFaultCase{239, 680}, PrinterFaultCase{243, 700},
                                         PrinterFaultCase{254, 930}, PrinterFaultCase{300, 930},
                                         PrinterFaultCase{316, 760}, PrinterFaultCase{4505, 770},
                                         PrinterFaultCase{4506, 1020}, PrinterFaultCase{4516, 1040},
                                         PrinterFaultCase{5069, 880}),
                         printerFaultName);

TEST(PrintedSchedule, LeavesTheScreenAloneButForTheEndSignal) {
    HeadlessTerminal terminal;
    Console console(terminal);
    console.setColours(testColours.white, testColours.blue, testColours.blue);
    console.moveCursor(16, 1);
    console.writeText("the loan entry screen");
    const TextScreen before = console.screen();
    PrintedLoan loan(1);
    printSchedule(loan.printer, console, testColours, loan.sample.report());

    for (int row = 1; row <= TextScreen::rows; ++row) {
        EXPECT_EQ(console.screen().rowText(row), before.rowText(row)) << "row " << row;
    }
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{17, 1}));
    EXPECT_EQ(console.screen().foreground(), testColours.yellow);
    EXPECT_EQ(terminal.tones().size(), 3U);
    EXPECT_EQ(loan.port.jobs().size(), 1U);
}

} // namespace
} // namespace amort
