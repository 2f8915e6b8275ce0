/*
 * Runs the built amort-schedule program with different --figures settings and checks the written
 * figures, the exit status and the usage error. The parameterized cases share one three-loan
 * batch, written to a temporary file for each case and computed by two threads, and look for whole
 * output lines. The plain tests give one loan as arguments and compare only how the output or the
 * error text begins.
 */
#include "support/case_names.h"
#include "support/tmux_session.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

// A batch file of its own for one test, removed with it.
class BatchFile {
public:
    explicit BatchFile(const std::string& lines) {
        // A writable array, because mkstemp puts the chosen name in place of the X's.
        char name[] = "/tmp/amort-figures-XXXXXX";
        const int file = mkstemp(name);
        path_ = name;
        close(file);
        // The unnamed stream is flushed and closed at the end of this statement, so the program
        // started later reads the whole batch.
        std::ofstream(path_, std::ios::binary) << lines;
    }
    ~BatchFile() { std::remove(path_.c_str()); }
    // A copy would remove the file while the other object still names it.
    BatchFile(const BatchFile&) = delete;
    BatchFile& operator=(const BatchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The second loan's year is text that a spreadsheet would take for a formula, so the CSV lines
// expect an apostrophe before it. The third has a rate of 0 and ends in a division by zero.
const char* const loans = "1000\t.12\t1\t1\t1986\n"
                          "2000000\t.25\t1\tJAN\t=1+1\n"
                          "1000\t0\t1\t1\t1986\n";

struct OptionCase {
    std::vector<std::string> options;
    std::vector<std::string> expected; // lines of the output that must be there
};

void PrintTo(const OptionCase& sample, std::ostream* out) {
    for (const std::string& option : sample.options) {
        *out << option << " ";
    }
}

// The second loan's balance tells the forms apart. Near 1851578.75 a 24-bit value moves in steps
// of 0.125, so 1851578.8 still reads back as 1851578.75: "value" writes the shorter text, "exact"
// every digit, and "shown" keeps two decimals behind a % sign.
const OptionCase optionCases[] = {
    {{"--format", "csv", "--figures", "value"},
     {"loan,number,month,year,interest,principal,balance,total_interest",
      "1,1,JAN,1986,10,78.85,921.15,10", "2,1,JAN,'=1+1,41666.67,148421.31,1851578.8,41666.67",
      "3,error,Division by zero,line=510,,,,"}},
    {{"--format=csv", "--figures=shown"},
     {"1,1,JAN,1986,10.00,78.85,921.15,10.00",
      "2,1,JAN,'=1+1,41666.67,148421.31,%1851578.75,41666.67"}},
    {{"--figures", "value", "--format", "json"},
     {R"({"loan":3,"error":"Division by zero","line":510})"}},
    {{"--format", "csv", "--figures", "exact"},
     {"1,1,JAN,1986,10,78.84999847412109375,921.1500244140625,10",
      "2,1,JAN,'=1+1,41666.671875,148421.3125,1851578.75,41666.671875",
      "3,error,Division by zero,line=510,,,,"}},
};

class FiguresOption : public testing::TestWithParam<OptionCase> {};

TEST_P(FiguresOption, TheBinaryWritesTheAskedForms) {
    const BatchFile batch(loans);
    std::vector<std::string> arguments = {AMORT_PROGRAM_AMORT_SCHEDULE};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.insert(arguments.end(), {"-j", "2", "--batch", batch.path()});
    const CommandResult run = runCommand(arguments);
    EXPECT_EQ(run.status, 1); // the third loan fails
    const std::vector<std::string> lines = linesOf(run.output);
    for (const std::string& line : GetParam().expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// Named by the options without their dashes: "format_csv_figures_value".
std::string optionsName(const testing::TestParamInfo<OptionCase>& info) {
    // An option needs a character other than a dash, or substr throws.
    std::string words;
    for (const std::string& option : info.param.options) {
        words += (words.empty() ? "" : " ") + option.substr(option.find_first_not_of('-'));
    }
    return test::caseName(words);
}

INSTANTIATE_TEST_SUITE_P(Options, FiguresOption, testing::ValuesIn(optionCases), optionsName);

TEST(FiguresOption, JsonValuesAreNumbers) {
    const CommandResult run =
        runCommand({AMORT_PROGRAM_AMORT_SCHEDULE, "--format", "json", "--figures", "value",
                    "2000000", ".25", "1", "1", "1986"});
    EXPECT_EQ(run.status, 0);
    // rfind from position 0 can match only at the start, so 0 means the output begins with this
    // text.
    EXPECT_EQ(run.output.rfind(R"({"loan":1,"amount":2000000,"rate":25,"term":1,)"
                               R"("payment":190087.98,"rows":[{"number":1,"month":"JAN",)"
                               R"("year":"1986","interest":41666.67,"principal":148421.31,)"
                               R"("balance":1851578.8,"total_interest":41666.67},)",
                               0),
              0U)
        << run.output.substr(0, 300);
}

TEST(FiguresOption, AnUnknownFormIsAUsageError) {
    const CommandResult run =
        runCommand({AMORT_PROGRAM_AMORT_SCHEDULE, "--figures", "precise", "1000", ".12", "1", "1"});
    // Status 2 is a refused command line, unlike the 1 of a batch with a failed loan.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.rfind(
                  "amort-schedule: --figures takes shown, value or exact, not \"precise\"\n", 0),
              0U)
        << run.errors;
}

} // namespace
} // namespace amort
