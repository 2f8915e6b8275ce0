/*
 * Feeds raw printer bytes one at a time to PrintedPages and compares the resulting sheets, each a
 * list of text lines, with what paper would show. The parameterised cases go through sheetsOf,
 * which takes a byte string and gives back the lines sheet by sheet. The two plain tests drive
 * PrintedPages directly, because they depend on the order of calls: endJob between bytes, and
 * takeFinishedPages before pages.
 */
#include "paper/PrintedPages.h"
#include "support/case_names.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

using Lines = std::vector<std::string>;

// Without endJobAfterwards the last sheet is read while still open, so text with no form feed or
// line end after it must already show in pages().
std::vector<Lines> sheetsOf(const std::string& bytes, bool endJobAfterwards = false) {
    PrintedPages pages;
    for (char byte : bytes) {
        // A plain char may be signed; the cast makes a code such as \xb3 arrive as 179 rather than
        // a negative number.
        pages.take(static_cast<std::uint8_t>(byte));
    }
    if (endJobAfterwards) {
        pages.endJob();
    }
    std::vector<Lines> sheets;
    for (const PrintedPage& page : pages.pages()) {
        sheets.push_back(page.lines);
    }
    return sheets;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

struct SheetCase {
    const char* what;
    std::string bytes;
    std::vector<Lines> sheets;
};

void PrintTo(const SheetCase& sample, std::ostream* out) {
    *out << sample.what;
}

class PrintedSheets : public testing::TestWithParam<SheetCase> {};

TEST_P(PrintedSheets, AsPaperShowsThem) {
    EXPECT_EQ(sheetsOf(GetParam().bytes), GetParam().sheets);
}

// In "A\x1b\rB\x1b" the ESC swallows the carriage return, so B lands beside A instead of over it,
// and the last ESC has nothing to swallow.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PrintedSheets,
    testing::Values(
        SheetCase{"nothing", "", {}},
        SheetCase{"the set-up command and its line ends", "\x1bO\r\n\r\nAB\r\n", {{"", "", "AB"}}},
        SheetCase{"ESC takes any byte after it, a line end too", "A\x1b\rB\x1b", {{"AB"}}},
        SheetCase{"carriage return goes back over the line", "ABCD\rxy\r\n", {{"xyCD"}}},
        SheetCase{"line feed keeps the column", "AB\nC", {{"AB", "  C"}}},
        SheetCase{"other control codes print nothing", "A\x07\x08\tB\x01", {{"AB"}}},
        SheetCase{"code page 437 codes are kept", "\xb3\xdb\x7f", {{"\xb3\xdb\x7f"}}},
        SheetCase{"a form feed ends the sheet", "A\r\n\fB", {{"A"}, {"B"}}},
        SheetCase{"a form feed with nothing after it leaves no sheet", "A\f", {{"A"}}},
        SheetCase{"two form feeds eject an empty sheet", "A\f\fB", {{"A"}, {}, {"B"}}},
        SheetCase{"the 81st character starts the next line",
                  repeated("x", 81),
                  {{repeated("x", 80), "x"}}},
        SheetCase{"the line end of a full sheet starts no sheet of its own",
                  repeated("L\r\n", 60) + "\f" + "N",
                  {Lines(60, "L"), {"N"}}},
        SheetCase{"a 61st line goes on to the next sheet",
                  repeated("L\r\n", 61) + "\r\nM",
                  {Lines(60, "L"), {"L", "", "M"}}}),
    test::NamedBy<&SheetCase::what>{});

TEST(PrintedSheetsJobs, EachJobStartsOnASheetOfItsOwn) {
    PrintedPages pages;
    // The later size check would count 3 sheets if this call left an empty one.
    pages.endJob(); // at the top of an unused sheet: nothing
    for (char byte : std::string("A\r\n")) {
        pages.take(static_cast<std::uint8_t>(byte));
    }
    pages.endJob();
    pages.endJob();
    pages.take('B');
    // ASSERT stops the test here, before pages()[1] could read past the end.
    ASSERT_EQ(pages.pages().size(), 2U);
    EXPECT_EQ(pages.pages()[1].lines, Lines{"B"});
}

TEST(PrintedSheetsJobs, FinishedSheetsAreTakenOutOnlyOnce) {
    PrintedPages pages;
    for (char byte : std::string("A\fB\fC")) {
        pages.take(static_cast<std::uint8_t>(byte));
    }
    const std::vector<PrintedPage> finished = pages.takeFinishedPages();
    ASSERT_EQ(finished.size(), 2U);
    EXPECT_EQ(finished[1].lines, Lines{"B"});
    EXPECT_TRUE(pages.takeFinishedPages().empty());
    // C has no form feed after it, so its sheet is unfinished: it stays behind and becomes index
    // 0.
    ASSERT_EQ(pages.pages().size(), 1U);
    EXPECT_EQ(pages.pages()[0].lines, Lines{"C"});
}

} // namespace
} // namespace amort
