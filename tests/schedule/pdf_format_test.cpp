// The PDF printer and `amort-schedule --format pdf` read back by poppler's tools: the text of
// every sheet is the text the printer byte stream prints, page for page.
#include "console/printers/PdfPrinterPort.h"
#include "console/screen/Cp437.h"
#include "run/Program.h"
#include "schedule/ScheduleCli.h"
#include "support/case_names.h"
#include "support/printer_test_support.h"
#include "support/run_fixture.h"
#include "support/tmux_session.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;
using Page = std::vector<std::string>;

// The width of a column of the PDF's font: DejaVu Sans Mono's advance of 1233/2048 em at 10
// points. With it pdftotext puts every character in its column.
constexpr const char* columnPitch = "6.02";

std::string withoutTrailingBlanks(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// pdftotext leaves out the empty lines at the top and the bottom of a sheet.
Page trimmedPage(Page page) {
    while (!page.empty() && page.back().empty()) {
        page.pop_back();
    }
    std::size_t first = 0;
    while (first < page.size() && page[first].empty()) {
        ++first;
    }
    page.erase(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(first));
    return page;
}

// The sheets a printer prints from the bytes: ESC and the byte after it dropped, lines ended by
// CR LF, a new sheet at every form feed; the glyphs in UTF-8 as pdftotext gives them.
std::vector<Page> sheetsOfPrinterBytes(const std::string& bytes) {
    std::vector<Page> sheets(1);
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\x1b') {
            ++i;
        } else if (byte == '\f') {
            sheets.back().push_back(line);
            line.clear();
            sheets.emplace_back();
        } else if (byte == '\n') {
            sheets.back().push_back(line);
            line.clear();
        } else if (byte != '\r') {
            line += byte;
        }
    }
    sheets.back().push_back(line);
    for (Page& sheet : sheets) {
        for (std::string& text : sheet) {
            text = withoutTrailingBlanks(cp437ToUtf8(text));
        }
        sheet = trimmedPage(sheet);
    }
    return sheets;
}

// The sheets of pdftotext's text: pages end with a form feed; the margin every line of a page
// has in common is taken away.
std::vector<Page> sheetsOfPdfText(const std::string& text) {
    std::vector<Page> sheets(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t feed = 0;
        while ((feed = line.find('\f')) != std::string::npos) {
            sheets.back().push_back(line.substr(0, feed));
            sheets.emplace_back();
            line.erase(0, feed + 1);
        }
        sheets.back().push_back(withoutTrailingBlanks(line));
    }
    if (trimmedPage(sheets.back()).empty()) {
        sheets.pop_back();
    }
    for (Page& sheet : sheets) {
        sheet = trimmedPage(sheet);
        std::size_t margin = std::string::npos;
        for (const std::string& line : sheet) {
            if (!line.empty()) {
                margin = std::min(margin, line.find_first_not_of(' '));
            }
        }
        for (std::string& line : sheet) {
            line.erase(0, std::min(margin, line.size()));
        }
    }
    return sheets;
}

// A line as its words: pdftotext's plain layout guesses the spacing, not the words.
// The words of a text, one blank between each two.
std::string wordsOf(const std::string& text) {
    std::istringstream words(text);
    std::string joined;
    for (std::string word; words >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

std::vector<Page> wordsOnly(std::vector<Page> sheets) {
    for (Page& sheet : sheets) {
        for (std::string& line : sheet) {
            line = wordsOf(line);
        }
    }
    return sheets;
}

int pagesOf(const fs::path& pdf) {
    const CommandResult info = runCommand({"pdfinfo", pdf});
    const std::size_t at = info.output.find("Pages:");
    return info.status != 0 || at == std::string::npos
               ? -1
               : std::atoi(info.output.c_str() + at + std::string("Pages:").size());
}

// Every font of the PDF is DejaVu Sans Mono, embedded.
void expectFontEmbedded(const fs::path& pdf) {
    const std::vector<std::string> lines = linesOf(runCommand({"pdffonts", pdf}).output);
    ASSERT_GT(lines.size(), 2U) << "no font";
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        ASSERT_GE(words.size(), 5U) << lines[i];
        EXPECT_NE(words[0].find("+DejaVuSansMono"), std::string::npos) << lines[i];
        EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << lines[i];
    }
}

void expectSheetsOfTheBytes(const fs::path& pdf, const std::string& printerBytes) {
    const auto formFeeds = std::count(printerBytes.begin(), printerBytes.end(), '\f');
    EXPECT_EQ(pagesOf(pdf), formFeeds + 1);
    expectFontEmbedded(pdf);
    const std::vector<Page> printed = sheetsOfPrinterBytes(printerBytes);
    const CommandResult fixed =
        runCommand({"pdftotext", "-layout", "-fixed", columnPitch, pdf, "-"});
    ASSERT_EQ(fixed.status, 0) << fixed.errors;
    EXPECT_EQ(sheetsOfPdfText(fixed.output), printed);
    const CommandResult layout = runCommand({"pdftotext", "-layout", pdf, "-"});
    EXPECT_EQ(wordsOnly(sheetsOfPdfText(layout.output)), wordsOnly(printed));
}

struct PdfLoan {
    const char* amount;
    const char* rate;
    const char* term;
    const char* month;
    const char* year;

    std::vector<std::string> answers() const { return {amount, rate, term, month, year}; }
};

void PrintTo(const PdfLoan& loan, std::ostream* out) {
    *out << loan.amount << " at " << loan.rate << " for " << loan.term << " years";
}

std::string loanName(const testing::TestParamInfo<PdfLoan>& test) {
    return test::caseName(std::string(test.param.amount) + " for " + test.param.term + " years");
}

class PdfOfALoan : public testing::TestWithParam<PdfLoan> {
protected:
    void SetUp() override {
        if (runCommand({"pdftotext", "-v"}).status != 0) {
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        }
    }

    static std::string printerBytes(const PdfLoan& loan) {
        std::vector<std::string> command = {AMORT_PROGRAM_AMORT_SCHEDULE, "--format", "printer"};
        for (const std::string& answer : loan.answers()) {
            command.push_back(answer);
        }
        return runCommand(command).output;
    }

    ScratchFolder folder_;
};

TEST_P(PdfOfALoan, FromTheCommandLineShowsThePrintedSheets) {
    std::vector<std::string> command = {AMORT_PROGRAM_AMORT_SCHEDULE, "--format", "pdf"};
    for (const std::string& answer : GetParam().answers()) {
        command.push_back(answer);
    }
    const CommandResult run = runCommand(command);
    ASSERT_EQ(run.status, 0) << run.errors;
    const fs::path pdf = folder_ / "loan.pdf";
    std::ofstream(pdf, std::ios::binary) << run.output;
    expectSheetsOfTheBytes(pdf, printerBytes(GetParam()));
}

TEST_P(PdfOfALoan, FromTheProgramPrintingToThePdfPrinter) {
    const PdfLoan& loan = GetParam();
    const fs::path pdf = folder_ / "printed.pdf";
    {
        SnapshotTerminal terminal;
        terminal.setToday({1986, 4, 7});
        PdfPrinterPort port(pdf, a4Paper);
        RunScript script(terminal);
        script.start();
        script.loan(loan.amount, loan.rate, loan.term, "Y", loan.month, loan.year);
        script.answer("N");
        ASSERT_EQ(runProgram(terminal, &port), 0);
    }
    expectSheetsOfTheBytes(pdf, printerBytes(loan));
}

INSTANTIATE_TEST_SUITE_P(Loans, PdfOfALoan,
                         testing::Values(PdfLoan{"1000", ".12", "1", "1", "1986"},
                                         PdfLoan{"100000", ".10", "30", "1", "1986"},
                                         PdfLoan{"10000", ".1", "4.5", "1", "1986"},
                                         // A typed year shows its glyphs.
                                         PdfLoan{"5000", ".09", "2", "JUN", "\xb0\xb1\xb2\xdb"}),
                         loanName);

// Passes the bytes on to the PDF printer and kills the process at the given byte of the second
// job, as a power cut or kill -9 would.
class KilledInTheSecondJob : public PrinterPort {
public:
    KilledInTheSecondJob(PrinterPort& port, std::size_t killAt) : port_(port), killAt_(killAt) {}

    PortStatus send(std::uint8_t byte) override {
        if (jobs_ == 1 && ++sentInSecondJob_ == killAt_) {
            std::raise(SIGKILL);
        }
        return port_.send(byte);
    }
    PortStatus finishJob() override {
        ++jobs_;
        return port_.finishJob();
    }

private:
    PrinterPort& port_;
    std::size_t killAt_;
    int jobs_ = 0;
    std::size_t sentInSecondJob_ = 0;
};

// The document is given its name only once whole, when the run ends: a run killed in its second
// loan leaves nothing under the name, and its temporary file holds what was drawn until the next
// run into the folder removes it.
TEST(PdfPrinterKilled, InTheSecondOfTwoLoansLeavesNoDocumentInPart) {
    if (runCommand({"pdfinfo", "-v"}).status != 0) {
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    }
    ScratchFolder folder;
    const fs::path pdf = folder / "run.pdf";
    const pid_t child = fork();
    if (child == 0) {
        SnapshotTerminal terminal;
        terminal.setToday({1986, 4, 7});
        PdfPrinterPort pdfPort(pdf, a4Paper);
        KilledInTheSecondJob port(pdfPort, 500);
        RunScript script(terminal);
        script.start();
        script.loan("1000", ".12", "1", "Y");
        script.answer("Y");
        script.loan("100000", ".10", "30", "Y");
        script.answer("N");
        runProgram(terminal, &port);
        _exit(0); // not reached: killed in the second loan
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(fs::exists(pdf));
    const std::string temporary = ".run.pdf." + std::to_string(child) + ".0.tmp";
    EXPECT_TRUE(fs::exists(folder / temporary));

    PdfPrinterPort next(pdf, a4Paper);
    ASSERT_EQ(next.send('x'), PortStatus::taken);
    EXPECT_FALSE(fs::exists(folder / temporary)) << "the killed run's file is left";
    next.endRun();
    EXPECT_EQ(pagesOf(pdf), 1);
}

} // namespace
} // namespace amort

namespace amort {
namespace {

class PdfCommandLine : public testing::Test {
protected:
    void SetUp() override {
        if (runCommand({"pdfinfo", "-v"}).status != 0) {
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        }
    }

    // amort-schedule --format pdf through a shell, for its redirections.
    static CommandResult pdfRun(const std::string& arguments) {
        return runCommand(
            {"sh", "-c", std::string(AMORT_PROGRAM_AMORT_SCHEDULE) + " --format pdf " + arguments});
    }

    static std::string pageSizeOf(const fs::path& pdf) {
        const std::string info = runCommand({"pdfinfo", pdf}).output;
        const std::size_t at = info.find("Page size:");
        return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
    }

    ScratchFolder folder_;
};

TEST_F(PdfCommandLine, ABatchStartsEveryPrintedLoanOnASheetOfItsOwn) {
    const fs::path batch = folder_ / "loans.tsv";
    std::ofstream(batch) << "1000\t.12\t1\t1\t1986\n"
                            "1000\tx\t1\t1\t1986\n" // refused: prints nothing, leaves no sheet
                            "10000\t.1\t4.5\t1\t1986\n";
    const fs::path pdf = folder_ / "batch.pdf";
    const CommandResult run = pdfRun("--batch '" + batch.string() + "' > '" + pdf.string() + "'");
    EXPECT_EQ(run.status, 1) << "a loan of the batch was refused";
    EXPECT_EQ(pagesOf(pdf), 3);
    const std::vector<Page> sheets = sheetsOfPdfText(
        runCommand({"pdftotext", "-layout", "-fixed", columnPitch, pdf, "-"}).output);
    ASSERT_EQ(sheets.size(), 3U);
    EXPECT_TRUE(sheets[0][0].starts_with("AMOUNT OF LOAN  ->   1000.00")) << sheets[0][0];
    EXPECT_TRUE(sheets[1][0].starts_with("AMOUNT OF LOAN  ->  10000.00")) << sheets[1][0];
}

// Records of long loans reach the PDF in pieces, from whichever thread computed them.
TEST_F(PdfCommandLine, ThreadsDoNotChangeThePages) {
    const fs::path batch = folder_ / "loans.tsv";
    {
        std::ofstream lines(batch);
        for (int loan = 0; loan < 24; ++loan) {
            lines << 1000 * (loan + 1) << "\t." << 5 + loan % 9 << "\t"
                  << (loan % 4 == 0 ? 30 : 4.5) << "\t" << 1 + loan % 12 << "\t1990\n";
        }
    }
    std::vector<std::string> texts;
    for (const char* threads : {"1", "8"}) {
        const fs::path pdf = folder_ / (std::string("threads-") + threads + ".pdf");
        ASSERT_EQ(pdfRun("-j " + std::string(threads) + " --batch '" + batch.string() + "' > '" +
                         pdf.string() + "'")
                      .status,
                  0);
        texts.push_back(
            runCommand({"pdftotext", "-layout", "-fixed", columnPitch, pdf, "-"}).output);
    }
    EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), '\f'), 6 * 7 + 18 * 2);
    EXPECT_TRUE(texts[0] == texts[1]) << "eight threads drew other pages than one";
}

// One entry of a PDF's outline as a PDF reader lists it.
struct OutlineEntry {
    int depth = 0;
    int page = 0; // from 1; 0: it leads nowhere
    std::string title;

    bool operator==(const OutlineEntry&) const = default;
};

void PrintTo(const OutlineEntry& entry, std::ostream* out) {
    *out << std::string(static_cast<std::size_t>(entry.depth) * 2, ' ') << '"' << entry.title
         << "\" page " << entry.page;
}

// The outline read back by pypdf, which refuses (strict) a document whose structure is broken.
std::optional<std::vector<OutlineEntry>> outlineOf(const fs::path& pdf) {
    constexpr const char* script = R"(
import sys, pypdf
reader = pypdf.PdfReader(sys.argv[1], strict=True)
def walk(items, depth):
    for item in items:
        if isinstance(item, list):
            walk(item, depth + 1)
            continue
        page = reader.get_destination_page_number(item) + 1 if item.page is not None else 0
        sys.stdout.buffer.write(f"{depth}\t{page}\t{item.title}\n".encode())
walk(reader.outline, 0)
)";
    const CommandResult run = runCommand({"/usr/bin/python3", "-c", script, pdf});
    if (run.status != 0) {
        ADD_FAILURE() << "pypdf cannot read " << pdf << ": " << run.errors;
        return std::nullopt;
    }
    std::vector<OutlineEntry> entries;
    for (const std::string& line : linesOf(run.output)) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        entries.push_back({std::atoi(line.c_str()), std::atoi(line.c_str() + first + 1),
                           line.substr(second + 1)});
    }
    return entries;
}

std::string pageTextOf(const fs::path& pdf, int page) {
    const std::string number = std::to_string(page);
    return runCommand({"pdftotext", "-f", number, "-l", number, "-layout", pdf, "-"}).output;
}

// A loan of a batch and what the PDF shows of it: the bookmark's title, the error under it and
// how many sheets the loan prints (the bookmark leads to the first; none: it leads nowhere), with
// a text that only its own first sheet holds.
struct BookmarkCase {
    std::string line; // with --id: the id, a tab, the answers
    std::string title;
    std::string note;
    int sheets = 0;
    std::string onFirstSheet;
};

void PrintTo(const BookmarkCase& loan, std::ostream* out) {
    *out << "line \"" << loan.line.substr(0, 40) << "\"";
}

class PdfBookmarks : public PdfCommandLine {
protected:
    void SetUp() override {
        PdfCommandLine::SetUp();
        if (runCommand({"/usr/bin/python3", "-c", "import pypdf"}).status != 0) {
            GTEST_SKIP() << "pypdf (python3-pypdf) is not installed";
        }
    }

    // The batch's PDF (status 1: some of its loans fail) and its outline.
    std::vector<OutlineEntry> outlineOfBatch(const std::string& options, const std::string& lines,
                                             const fs::path& pdf) {
        const fs::path batch = folder_ / "book.tsv";
        std::ofstream(batch, std::ios::binary) << lines;
        const CommandResult run =
            pdfRun(options + " --batch '" + batch.string() + "' > '" + pdf.string() + "'");
        EXPECT_EQ(run.status, 1) << run.errors;
        return outlineOf(pdf).value_or(std::vector<OutlineEntry>{});
    }
};

TEST_F(PdfBookmarks, EveryLoanOfABatchHasOneByItsIdLeadingToItsFirstSheet) {
    const std::string answers = "\t.1\t1\t1\t1990\n";
    const std::vector<BookmarkCase> loans = {
        {"A-1\t1000" + answers, "A-1", "", 1, "1000.00"},
        {"refused(\\)\t2000\tx\t1\t1\t1990\n", "refused(\\)", "rate: ?Redo from start", 0, ""},
        {"month\t3000\t.1\t1\t13\t1990\n", "month", "month: invalid month (1 beep)", 0, ""},
        // Only the printer's set-up came before the fault: a sheet with nothing on it.
        {"rate 0\t4000\t0\t1\t1\t1990\n", "rate 0", "Division by zero in line 510", 1, ""},
        // Six rows came before the fault.
        {"rows\t1E35\t-30\t1\t1\t1990\n", "rows", "Overflow in line 320", 1, "% 10000.00E+31"},
        {"long\t10000\t.1\t4.5\t1\t1990\n", "long", "", 2, "10000.00"},
        // Bytes that are not UTF-8 are shown as the code page's glyphs, as in every record.
        {"\xff\xfe\x01\x1b(\t5000" + answers, "\u00a0\u25a0\u263a\u2190(", "", 1, "5000.00"},
        {"caf\xc3\xa9 \xe2\x82\xac\t6000" + answers, "caf\u00e9 \u20ac", "", 1, "6000.00"},
        {")>>endobj\t7000" + answers, ")>>endobj", "", 1, "7000.00"},
        {std::string(255, 'L') + "\t8000" + answers, std::string(255, 'L'), "", 1, "8000.00"},
        {std::string(300, 'M') + "\t9000" + answers, std::string(255, 'M'), "id: answer too long",
         0, ""},
        // No id: the loan's line.
        {"\t11000" + answers, "loan 12", "", 1, "11000.00"},
        {"#1001\t12000" + answers, "#1001", "", 1, "12000.00"},
    };
    std::string lines;
    std::vector<OutlineEntry> expected;
    int firstSheet = 1;
    for (const BookmarkCase& loan : loans) {
        lines += loan.line;
        const int page = loan.sheets > 0 ? firstSheet : 0;
        expected.push_back({0, page, loan.title});
        if (!loan.note.empty()) {
            expected.push_back({1, page, loan.note});
        }
        firstSheet += loan.sheets;
    }
    const fs::path pdf = folder_ / "book.pdf";
    EXPECT_EQ(outlineOfBatch("--id", lines, pdf), expected);
    EXPECT_EQ(pagesOf(pdf), firstSheet - 1);

    firstSheet = 1;
    for (const BookmarkCase& loan : loans) {
        if (loan.sheets > 0) {
            const std::string text = pageTextOf(pdf, firstSheet);
            if (loan.onFirstSheet.empty()) {
                EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos)
                    << testing::PrintToString(loan) << " has something on its sheet: " << text;
            } else {
                EXPECT_NE(
                    wordsOf(text).find("AMOUNT OF LOAN -> " + loan.onFirstSheet + " INTEREST RATE"),
                    std::string::npos)
                    << testing::PrintToString(loan) << " is not on sheet " << firstSheet << ": "
                    << text;
            }
        }
        firstSheet += loan.sheets;
    }
}

// Without ids a bookmark names the loan's line, the skipped lines counted as in every record; a
// single loan's PDF, with nothing to tell apart, has no outline.
TEST_F(PdfBookmarks, WithoutIdsTheLoansLine) {
    const fs::path pdf = folder_ / "lines.pdf";
    const std::vector<OutlineEntry> expected = {
        {0, 1, "loan 2"}, {0, 0, "loan 4"}, {1, 0, "rate: ?Redo from start"}, {0, 2, "loan 5"}};
    EXPECT_EQ(outlineOfBatch("",
                             "# a comment\n1000\t.1\t1\t1\t1990\n\n2000\tx\t1\t1\t1990\n"
                             "3000\t.1\t1\t1\t1990\n",
                             pdf),
              expected);

    const fs::path single = folder_ / "single.pdf";
    ASSERT_EQ(pdfRun("1000 .1 1 1 1990 > '" + single.string() + "'").status, 0);
    EXPECT_EQ(outlineOf(single), std::vector<OutlineEntry>{});
}

// A record of a long loan reaches the PDF in pieces, from whichever thread made it: every
// bookmark still leads to its own loan's first sheet (a page of 54 payments, one sheet more for
// the summary's page).
TEST_F(PdfBookmarks, ThreadsAndLongLoansKeepEveryBookmarkOnItsSheet) {
    std::string lines;
    std::vector<OutlineEntry> expected;
    int firstSheet = 1;
    for (int loan = 1; loan <= 8; ++loan) {
        const int years = loan % 2 == 0 ? 300 : 1;
        lines += std::to_string(1000 * loan) + "\t.1\t" + std::to_string(years) + "\t1\t1990\n";
        expected.push_back({0, firstSheet, "loan " + std::to_string(loan)});
        firstSheet += 1 + years * 12 / 54;
    }
    lines += "1000\tx\t1\t1\t1990\n"; // one failure, for the batch's status
    expected.push_back({0, 0, "loan 9"});
    expected.push_back({1, 0, "rate: ?Redo from start"});
    for (const char* threads : {"1", "8"}) {
        const fs::path pdf = folder_ / (std::string("threads-") + threads + ".pdf");
        EXPECT_EQ(outlineOfBatch(std::string("-j ") + threads, lines, pdf), expected)
            << threads << " threads";
        EXPECT_EQ(pagesOf(pdf), firstSheet - 1);
    }
}

// The PDF printer of the interactive program: a bookmark for every printed loan that drew a
// sheet, by its place among the run's printed loans. The last one failed after its set-up, so its
// empty sheet is not drawn and it has none.
TEST_F(PdfBookmarks, ThePdfPrinterHasOneForEveryPrintedLoan) {
    const fs::path pdf = folder_ / "printed.pdf";
    {
        SnapshotTerminal terminal;
        terminal.setToday({1986, 4, 7});
        PdfPrinterPort port(pdf, a4Paper);
        RunScript script(terminal);
        script.start();
        script.loan("1000", ".12", "1", "Y");
        script.answer("Y");
        script.loan("2000", ".12", "1", "N"); // on the screen
        script.answer("Y");
        script.loan("10000", ".1", "4.5", "Y");
        script.answer("Y");
        script.loan("3000", "0", "1", "Y");
        runProgram(terminal, &port);
    }
    const std::vector<OutlineEntry> expected = {{0, 1, "loan 1"}, {0, 2, "loan 2"}};
    EXPECT_EQ(outlineOf(pdf), expected);
    EXPECT_EQ(pagesOf(pdf), 3);
}

TEST_F(PdfCommandLine, PaperFromTheSetting) {
    const fs::path pdf = folder_ / "letter.pdf";
    const CommandResult run =
        runCommand({"sh", "-c",
                    "AMORT_PAPER=letter " + std::string(AMORT_PROGRAM_AMORT_SCHEDULE) +
                        " --format pdf 1000 .12 1 1 1986 > '" + pdf.string() + "'"});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(pageSizeOf(pdf).ends_with(" 612 x 792 pts (letter)")) << pageSizeOf(pdf);
}

TEST_F(PdfCommandLine, RefusedAnswersWriteNothing) {
    const CommandResult run = pdfRun("1000 x 1 1 1986");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("?Redo from start"), std::string::npos) << run.errors;
}

TEST_F(PdfCommandLine, AnOutputThatCannotBeWrittenIsAnError) {
    const CommandResult run = pdfRun("100000 .10 30 1 1986 > /dev/full");
    EXPECT_EQ(run.status, scheduleOutputFailed);
    EXPECT_NE(run.errors.find("standard output"), std::string::npos) << run.errors;
}

// An output that refuses the PDF, at once or partway, after it has taken whole writes of the
// drawing's 64 kB: `command` runs the batch, what its output took left in "{pdf}".
struct RefusingOutput {
    const char* name;
    const char* command;
    const char* reason;
    std::size_t bytesTaken;
};

void PrintTo(const RefusingOutput& output, std::ostream* out) {
    *out << output.name;
}

class PdfOutputRefused : public PdfCommandLine,
                         public testing::WithParamInterface<RefusingOutput> {};

// The batch ends with the system's reason and status 3; what the output took is the start of the
// document that the same batch gives when nothing refuses it.
TEST_P(PdfOutputRefused, IsAnErrorWithTheReasonAfterWhatItTook) {
    const fs::path batch = folder_ / "loans.tsv";
    {
        std::ofstream lines(batch);
        for (int loan = 1; loan <= 300; ++loan) {
            lines << 1000 * loan << "\t.1\t1\t1\t1990\n";
        }
    }
    const fs::path whole = folder_ / "whole.pdf";
    ASSERT_EQ(pdfRun("--batch '" + batch.string() + "' > '" + whole.string() + "'").status, 0);
    const std::string document = fileContents(whole);
    ASSERT_GT(document.size(), std::size_t{256} * 1024) << "the batch is too short to test";

    const fs::path taken = folder_ / "taken.pdf";
    std::string command = GetParam().command;
    const auto fill = [&command](std::string_view mark, const std::string& text) {
        command.replace(command.find(mark), mark.size(), text);
    };
    fill("{pdf}", "'" + taken.string() + "'");
    fill("amort-schedule", std::string(AMORT_PROGRAM_AMORT_SCHEDULE) + " --format pdf --batch '" +
                               batch.string() + "'");
    const CommandResult run = runCommand({"bash", "-c", command});
    EXPECT_EQ(run.status, scheduleOutputFailed);
    EXPECT_EQ(run.errors, std::string("amort-schedule: cannot write standard output: ") +
                              GetParam().reason + "\n");
    const std::string written = fileContents(taken);
    EXPECT_EQ(written.size(), GetParam().bytesTaken);
    EXPECT_EQ(written, document.substr(0, written.size()));
}

INSTANTIATE_TEST_SUITE_P(
    , PdfOutputRefused,
    testing::Values(
        RefusingOutput{"FileSizeLimit", "ulimit -f 128; trap '' XFSZ; amort-schedule > {pdf}",
                       "File too large", std::size_t{128} * 1024},
        // The reader takes 100,000 bytes and goes.
        RefusingOutput{"ClosedPipe",
                       "trap '' PIPE; amort-schedule | head -c 100000 > {pdf}; "
                       "exit ${PIPESTATUS[0]}",
                       "Broken pipe", 100000},
        RefusingOutput{"FullDevice",
                       "amort-schedule > /dev/full; status=$?; touch {pdf}; exit $status",
                       "No space left on device", 0}),
    test::NamedBy<&RefusingOutput::name>{});

TEST_F(PdfCommandLine, NotToATerminal) {
    StringSource input("");
    StringSink output;
    std::ostringstream errors;
    ScheduleCliIo io{input, output, errors, "05-17-2024", true};
    const std::vector<std::string_view> arguments = {"--format", "pdf", "1000", ".12", "1", "1"};
    EXPECT_EQ(runScheduleCli(arguments, io), 2);
    EXPECT_EQ(output.text, "");
    EXPECT_NE(errors.str().find("redirect standard output"), std::string::npos) << errors.str();
}

} // namespace
} // namespace amort
