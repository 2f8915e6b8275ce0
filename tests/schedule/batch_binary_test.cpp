// amort-schedule --batch as scripts meet it: the built binary, its input from a file, a redirect
// or a pipe, its output into a pipe, a full device or a reader that goes away.

#include "support/case_names.h"
#include "support/piped_program.h"
#include "support/tmux_session.h" // linesOf

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace amort {
namespace {

const std::string program = AMORT_PROGRAM_AMORT_SCHEDULE;
constexpr int scheduleOutOfMemoryStatus = 4;

// A folder of its own for the test's files, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "amort-batch-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string file(const std::string& name, const std::string& contents) const {
        std::string path = path_ + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Seeded loans of every kind a loan book may hold by mistake: good loans (mostly short, so that
// the runs stay quick, a few of 200 years, whose records are streamed out row by row), refused
// answers, invalid months, fatal errors, too few and too many fields, a missing year.
std::string mixedLoans(int count, unsigned seed) {
    std::mt19937 generator(seed);
    const auto pick = [&](std::initializer_list<const char*> choices) {
        std::uniform_int_distribution<std::size_t> index(0, choices.size() - 1);
        return std::string(choices.begin()[index(generator)]);
    };
    std::uniform_int_distribution<int> amount(100, 500000);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string loans;
    for (int loan = 0; loan < count; ++loan) {
        std::vector<std::string> fields = {
            percent(generator) < 5 ? pick({"abc", "1E39", "12,5"})
                                   : std::to_string(amount(generator)),
            pick({".1", ".0725", ".12", ".095", "0", "12A", "6.5", "-.05"}),
            pick({"1", "2", "3", "1.5", "0", "0.5", "5", "2.55"}),
            pick({"1", "6", "12", "JAN", "DECEMBER", "13", "0", "x", "12.9"}),
            pick({"1986", "2024", "", "86", "x1999"})};
        if (amount(generator) < 1600) {
            fields[2] = "200";
        }
        const int shape = percent(generator);
        if (shape < 4) {
            fields.resize(3);
        } else if (shape < 7) {
            fields.emplace_back("extra");
        } else if (shape < 20) {
            fields.resize(4);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            loans += (i == 0 ? "" : "\t") + fields[i];
        }
        loans += '\n';
    }
    return loans;
}

ProgramRun runBatch(const std::vector<std::string>& options, const ProgramInput& input,
                    const ProgramOutput& output = {}, bool ignorePipeSignal = false) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runProgram(arguments, input, output, ignorePipeSignal);
}

class BatchBinary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sharedFolder = new TemporaryFolder();
        sharedLoans = mixedLoans(loanCount, 20240517);
        sharedLoansFile = sharedFolder->file("loans.tsv", sharedLoans);
        sharedReference =
            runBatch({"--format", "json", "-j", "1", "--batch", sharedLoansFile}, ProgramInput{});
    }
    static void TearDownTestSuite() { delete sharedFolder; }

    static constexpr int loanCount = 20000;
    static inline TemporaryFolder* sharedFolder = nullptr;
    static inline std::string sharedLoans;
    static inline std::string sharedLoansFile;
    static inline ProgramRun sharedReference;
};

TEST_F(BatchBinary, OneRecordPerLineInInputOrder) {
    EXPECT_EQ(sharedReference.status, 1) << sharedReference.errors;
    const std::vector<std::string> records = linesOf(sharedReference.output);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(loanCount));
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].rfind("{\"loan\":" + std::to_string(i + 1) + ",", 0), 0U)
            << records[i].substr(0, 80);
        ASSERT_EQ(records[i].back(), '}');
    }
    for (const char* kind : {"\"rows\":[{", "?Redo from start", "invalid month", "Division by zero",
                             "wrong number of fields", "Overflow"}) {
        EXPECT_NE(sharedReference.output.find(kind), std::string::npos) << kind;
    }
}

struct InputCase {
    const char* name;
    std::string batchArgument; // "-" for standard input
    ProgramInput::Kind input;
    int threads;
};

void PrintTo(const InputCase& sample, std::ostream* out) {
    *out << sample.name << " -j " << sample.threads;
}

class BatchInputs : public BatchBinary, public ::testing::WithParamInterface<InputCase> {};

TEST_P(BatchInputs, GiveTheSameRecordsAsAFileOnOneThread) {
    const InputCase& sample = GetParam();
    const std::string batch =
        sample.batchArgument == "file" ? sharedLoansFile : sample.batchArgument;
    const ProgramInput input = sample.input == ProgramInput::Kind::pipe ? inputFromPipe(sharedLoans)
                               : sample.input == ProgramInput::Kind::file
                                   ? inputFromFile(sharedLoansFile)
                                   : ProgramInput{};
    const ProgramRun run = runBatch(
        {"--format", "json", "-j", std::to_string(sample.threads), "--batch", batch}, input);
    EXPECT_EQ(run.status, sharedReference.status) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.size(), sharedReference.output.size());
    EXPECT_TRUE(run.output == sharedReference.output);
}

INSTANTIATE_TEST_SUITE_P(, BatchInputs,
                         ::testing::Values(InputCase{"File", "file", ProgramInput::Kind::closed, 8},
                                           InputCase{"Redirect", "-", ProgramInput::Kind::file, 1},
                                           InputCase{"Redirect", "-", ProgramInput::Kind::file, 8},
                                           InputCase{"Pipe", "-", ProgramInput::Kind::pipe, 1},
                                           InputCase{"Pipe", "-", ProgramInput::Kind::pipe, 8},
                                           InputCase{"DevStdin", "/dev/stdin",
                                                     ProgramInput::Kind::pipe, 8}),
                         [](const ::testing::TestParamInfo<InputCase>& caseInfo) {
                             return std::string(caseInfo.param.name) + "Threads" +
                                    std::to_string(caseInfo.param.threads);
                         });

// The program where nobody can run it: the build tree may be out of that user's reach (a clone in
// a private home folder, mode 700), so a test that runs the program as nobody runs a copy of it
// in a folder of its own that anyone may enter.
class ProgramForNobody {
public:
    ProgramForNobody() : path_(folder_.path() + "/amort-schedule") {
        namespace fs = std::filesystem;
        constexpr fs::perms anyoneRuns = fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec;
        fs::permissions(folder_.path(), anyoneRuns);
        fs::copy_file(program, path_);
        fs::permissions(path_, anyoneRuns);
    }
    const std::string& path() const { return path_; }

private:
    TemporaryFolder folder_;
    std::string path_;
};

// In the child, before the program starts: root is neither limited in processes nor refused a
// file, so a test that needs either runs the program (a ProgramForNobody) as nobody.
void leaveRoot() {
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0 && ::setuid(nobody) != 0) {
        ::_exit(126);
    }
}

// A process limit lets the program start no thread of its own: the calling thread does it all.
TEST_F(BatchBinary, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
    const ProgramForNobody copy;
    const ProgramRun run = runProgram({copy.path(), "--format", "json", "-j", "8", "--batch", "-"},
                                      inputFromPipe(sharedLoans), {}, false, [] {
                                          leaveRoot();
                                          const rlimit none{0, 0};
                                          ::setrlimit(RLIMIT_NPROC, &none);
                                      });
    EXPECT_EQ(run.status, sharedReference.status) << run.errors;
    EXPECT_TRUE(run.output == sharedReference.output);
}

// In the child: a limit of address space, as ulimit -v or a container sets it.
std::function<void()> addressSpaceLimit(rlim_t kilobytes) {
    return [bytes = kilobytes * 1024] {
        const rlimit addressSpace{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &addressSpace);
    };
}

// The record of a batch that starts at `at` in its output: a JSON line, a table's "loan N", the
// printer's set-up, or in CSV the first line of another loan than the line before.
bool recordStartsAt(std::string_view format, std::string_view output, std::size_t at) {
    const std::string_view rest = output.substr(at);
    if (format == "printer") {
        return rest.starts_with("\x1bO");
    }
    if (at == 0 || output[at - 1] != '\n') {
        return false;
    }
    if (format == "json") {
        return rest.starts_with("{\"loan\":");
    }
    if (format == "table") {
        return rest.starts_with("loan ");
    }
    const std::size_t lineStart = output.rfind('\n', at - 2) + 1; // npos + 1: the header's
    const auto loanOf = [](std::string_view line) {
        return line.substr(0, line.find(','));
    };
    return lineStart == 0 || loanOf(output.substr(lineStart)) != loanOf(rest);
}

// Whether `output` is `whole` up to the end of one of its records.
bool endsOnAWholeRecord(std::string_view format, std::string_view whole, std::string_view output) {
    return whole.starts_with(output) && (output.empty() || output.size() == whole.size() ||
                                         recordStartsAt(format, whole, output.size()));
}

// Every line of the output is a JSON value of its own.
bool everyLineIsJson(const std::string& output) {
    const std::vector<std::string> lines = linesOf(output);
    return std::all_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return nlohmann::json::accept(line); });
}

struct MemoryLimitCase {
    std::string name;
    std::string format;
    rlim_t addressSpaceKb; // ulimit -v
    int runs;              // the limit is met at another point each time
    bool roomy;            // room for every thread and every record
};

void PrintTo(const MemoryLimitCase& sample, std::ostream* out) {
    *out << sample.name;
}

// Limits where the batch runs out of memory at once (12 MB), midway (30 MB, 45 MB: where a thread
// streaming a long loan met it in the middle of its record), or not at all (800 MB), in each
// format.
std::vector<MemoryLimitCase> memoryLimitCases() {
    std::vector<MemoryLimitCase> cases = {{"RoomyJson", "json", 800000, 1, true}};
    for (const char* format : {"json", "csv", "table", "printer"}) {
        std::string name = format;
        name[0] = static_cast<char>(std::toupper(name[0]));
        cases.push_back({"Tight" + name, format, 12000, 5, false});
        cases.push_back({"Narrow" + name, format, 30000, 10, false});
        cases.push_back({"Middling" + name, format, 45000, 40, false});
    }
    // A PDF is ended as a document when the batch runs out of memory, but not always when cairo
    // does while it draws: only the status and the message are sure. (Under 12 MB its drawing
    // module cannot be loaded: nothing is written, status 3.)
    cases.push_back({"TightPdf", "pdf", 20000, 5, false});
    cases.push_back({"NarrowPdf", "pdf", 30000, 10, false});
    cases.push_back({"MiddlingPdf", "pdf", 45000, 10, false});
    return cases;
}

class BatchUnderAMemoryLimit : public BatchBinary,
                               public ::testing::WithParamInterface<MemoryLimitCase> {
protected:
    // The whole output of the shared loans in a format, on one thread without a limit.
    static const ProgramRun& wholeOutput(const std::string& format) {
        static std::map<std::string, ProgramRun> outputs;
        if (format == "json") {
            return sharedReference;
        }
        if (!outputs.contains(format)) {
            outputs[format] =
                runBatch({"--format", format, "-j", "1", "--batch", sharedLoansFile}, {});
        }
        return outputs[format];
    }
};

// -j 15 under a limit of address space, as a container or ulimit -v sets it: the batch gives
// every record, or ends with "out of memory" after whole records, never a record cut short.
TEST_P(BatchUnderAMemoryLimit, CompletesOrEndsOnAWholeRecord) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#endif
    const MemoryLimitCase& sample = GetParam();
    const bool pdf = sample.format == "pdf";
    const ProgramRun& whole = wholeOutput(pdf ? "json" : sample.format);
    for (int attempt = 0; attempt < sample.runs; ++attempt) {
        const ProgramRun run =
            runProgram({program, "--format", sample.format, "-j", "15", "--batch", sharedLoansFile},
                       ProgramInput{}, {}, false, addressSpaceLimit(sample.addressSpaceKb));
        if (pdf) {
            EXPECT_TRUE(run.status == whole.status ||
                        (run.status == scheduleOutOfMemoryStatus &&
                         run.errors == "amort-schedule: out of memory\n"))
                << run.status << " " << run.errors;
            continue;
        }
        if (run.status == scheduleOutOfMemoryStatus && !sample.roomy) {
            EXPECT_EQ(run.errors, "amort-schedule: out of memory\n");
            ASSERT_TRUE(endsOnAWholeRecord(sample.format, whole.output, run.output))
                << "run " << attempt << ": " << run.output.size() << " of " << whole.output.size()
                << " bytes, ending in \""
                << run.output.substr(run.output.size() -
                                     std::min<std::size_t>(run.output.size(), 80))
                << "\"";
        } else {
            EXPECT_EQ(run.status, whole.status) << run.errors;
            ASSERT_TRUE(run.output == whole.output) << "run " << attempt;
        }
        if (sample.format == "json") {
            ASSERT_TRUE(everyLineIsJson(run.output)) << "run " << attempt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BatchUnderAMemoryLimit, ::testing::ValuesIn(memoryLimitCases()),
                         test::NamedBy<&MemoryLimitCase::name>{});

// The one loan of the command line is passed on as it is listed, as a batch's long loan is: a
// schedule of 1.2 million rows (150 MB of JSON) fits in a 64 MB address space.
TEST(SingleLoan, ALongScheduleIsNotHeldWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#endif
    const ProgramRun run =
        runProgram({program, "--format", "json", "1000000", ".00001", "100000", "1", "1990"},
                   ProgramInput{}, {}, false, addressSpaceLimit(rlim_t{64} * 1024));
    EXPECT_EQ(run.status, 0) << run.errors;
    // The last row: payment 1,200,000 (its last four digits), the loan paid off.
    EXPECT_TRUE(run.output.ends_with("{\"number\":\"0000\",\"month\":\"DEC\",\"year\":\"1989\","
                                     "\"interest\":\"-0.15\",\"principal\":\"%-174819.23\","
                                     "\"balance\":\"0.00\",\"total_interest\":\"509114.19\"}]}\n"))
        << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 200));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> arguments; // after the program; "FOLDER" is a folder of the test
    ProgramInput input;
    ProgramOutput output;
    int status;
    std::string message;
};

void PrintTo(const FailureCase& sample, std::ostream* out) {
    *out << sample.name;
}

class BatchFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BatchFailures, StopWithTheReasonAndAStatus) {
    const FailureCase& sample = GetParam();
    TemporaryFolder folder;
    folder.file("loans.tsv", "1000\t.12\t1\t1\t1986\n");
    const auto inFolder = [&](std::string text) {
        const std::size_t mark = text.find("FOLDER");
        return mark == std::string::npos ? text : text.replace(mark, 6, folder.path());
    };
    std::vector<std::string> arguments = {program};
    for (const std::string& argument : sample.arguments) {
        arguments.push_back(inFolder(argument));
    }
    const ProgramRun run = runProgram(arguments, sample.input, sample.output);
    EXPECT_EQ(run.status, sample.status);
    EXPECT_EQ(run.errors, inFolder("amort-schedule: " + sample.message + "\n"));
}

ProgramOutput toPath(std::string path) {
    return {ProgramOutput::Kind::path, std::move(path), 0};
}

INSTANTIATE_TEST_SUITE_P(
    , BatchFailures,
    ::testing::Values(
        FailureCase{"FullDevice",
                    {"--batch", "FOLDER/loans.tsv"},
                    {},
                    toPath("/dev/full"),
                    3,
                    "cannot write standard output: No space left on device"},
        FailureCase{"FullDeviceOneLoan",
                    {"1000", ".12", "1", "1"},
                    {},
                    toPath("/dev/full"),
                    3,
                    "cannot write standard output: No space left on device"},
        FailureCase{"ClosedStandardOutput",
                    {"--batch", "-"},
                    inputFromPipe("1000\t.12\t1\t1\t1986\n"),
                    {ProgramOutput::Kind::closed, "", 0},
                    3,
                    "cannot write standard output: Bad file descriptor"},
        FailureCase{
            "Folder", {"--batch", "FOLDER"}, {}, {}, 2, "cannot read \"FOLDER\": Is a directory"},
        FailureCase{"FolderAsStandardInput",
                    {"--batch", "-"},
                    inputFromFile("/"),
                    {},
                    2,
                    "cannot read standard input: Is a directory"},
        FailureCase{"MissingFile",
                    {"--batch", "FOLDER/none.tsv"},
                    {},
                    {},
                    2,
                    "cannot read \"FOLDER/none.tsv\": No such file or directory"},
        FailureCase{"ClosedStandardInput",
                    {"--batch", "-"},
                    {},
                    {},
                    2,
                    "cannot read standard input: Bad file descriptor"}),
    test::NamedBy<&FailureCase::name>{});

// Root reads any file: there the case cannot be made.
TEST(BatchUnreadable, FileIsTheReasonAndStatusTwo) {
    TemporaryFolder folder;
    const std::string loans = folder.file("locked.tsv", "1000\t.12\t1\t1\t1986\n");
    std::filesystem::permissions(loans, std::filesystem::perms::none);
    // Root reads a file of mode 000: the program runs as nobody then.
    const ProgramForNobody copy;
    const ProgramRun run = runProgram({copy.path(), "--batch", loans}, {}, {}, false, leaveRoot);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "amort-schedule: cannot read \"" + loans + "\": Permission denied\n");
}

// Far more work than the reader waits for: an input without end. With SIGPIPE ignored the closed
// pipe is a write error, and it stops the run instead of computing on while the input lasts; a
// run that went on would never end, and the test's time limit would fail it.
std::string longLoans(int count) {
    std::string loans;
    for (int loan = 0; loan < count; ++loan) {
        loans += std::to_string(100000 + loan) + "\t.0725\t30\t1\t1986\n";
    }
    return loans;
}

TEST(BatchClosedPipe, StopsTheRunWithSigpipeIgnored) {
    const ProgramRun run = runBatch({"--format", "json", "-j", "2", "--batch", "-"},
                                    {ProgramInput::Kind::endlessPipe, longLoans(1000)},
                                    {ProgramOutput::Kind::closedEarly, "", 65536}, true);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "amort-schedule: cannot write standard output: Broken pipe\n");
}

TEST(BatchClosedPipe, EndsOnTheSignalOtherwise) {
    const ProgramRun run = runBatch({"--format", "json", "-j", "2", "--batch", "-"},
                                    {ProgramInput::Kind::endlessPipe, longLoans(1000)},
                                    {ProgramOutput::Kind::closedEarly, "", 65536}, false);
    EXPECT_EQ(run.signal, SIGPIPE);
}

} // namespace
} // namespace amort

namespace amort {
namespace {

// A JSON record in a few words: "2 88.85" (its line and payment), "3 invalid month" or
// "4 ?Redo from start rate" (its line, error and answer); an id follows the line: "5 L-1 88.85".
std::string summaryOf(const std::string& record) {
    const auto value = [&](const std::string& key) -> std::string {
        const std::size_t at = record.find("\"" + key + "\":");
        if (at == std::string::npos) {
            return "";
        }
        const std::size_t start = at + key.size() + 3;
        if (record[start] == '"') {
            std::string text;
            for (std::size_t next = start + 1; record[next] != '"'; ++next) {
                next += record[next] == '\\' ? 1 : 0;
                text += record[next];
            }
            return text;
        }
        return record.substr(start, record.find_first_of(",}", start) - start);
    };
    std::string summary = value("loan");
    if (!value("id").empty()) {
        summary += " " + value("id");
    }
    if (value("error").empty()) {
        return summary + " " + value("payment");
    }
    summary += " " + value("error");
    return value("field").empty() ? summary : summary + " " + value("field");
}

struct FormCase {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    std::vector<std::string> records; // summaries, in order
};

void PrintTo(const FormCase& sample, std::ostream* out) {
    *out << sample.name;
}

class BatchForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(BatchForms, GiveTheirLoansNumberedByLine) {
    const FormCase& sample = GetParam();
    std::vector<std::string> arguments = {program, "--format", "json", "-j", "3"};
    arguments.insert(arguments.end(), sample.options.begin(), sample.options.end());
    arguments.insert(arguments.end(), {"--batch", "-"});
    const ProgramRun run = runProgram(arguments, inputFromPipe(sample.input));
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> summaries;
    for (const std::string& record : linesOf(run.output)) {
        summaries.push_back(summaryOf(record));
    }
    EXPECT_EQ(summaries, sample.records);
}

const std::string loanA = "1000\t.12\t1\t1\t1986";   // 88.85 a month
const std::string loanB = "5000\t.18\t2.5\t1\t1986"; // 208.20
const std::string loanC = "10000\t.095\t5\t1\t1986"; // 210.02
const std::string csvHeader = "amount,rate,years,month,year\n";
const std::string csvIdHeader = "id,amount,rate,years,month,year\n";

// A quote opened at the start of a field and never closed, then `count` loans of their own:
// the open quote's record ends at its own line end, and every loan after it has its record.
FormCase quoteNeverClosed(const char* name, int count) {
    FormCase sample{name, {"--input", "csv"}, csvIdHeader + "\"Smith,1000,.1,1,1,1990\n", {}};
    sample.records.emplace_back("2 Smith,1000,.1,1,1,1990 wrong number of fields");
    for (int loan = 1; loan <= count; ++loan) {
        sample.input += "L" + std::to_string(loan) + ",1000,.1,1,1,1990\n";
        sample.records.push_back(std::to_string(loan + 2) + " L" + std::to_string(loan) + " 87.92");
    }
    return sample;
}

INSTANTIATE_TEST_SUITE_P(
    , BatchForms,
    ::testing::Values(
        FormCase{"ByteOrderMark", {}, "\xEF\xBB\xBF" + loanA + "\n", {"1 88.85"}},
        FormCase{"ByteOrderMarkAlone", {}, "\xEF\xBB\xBF", {}},
        FormCase{"BlankAndCommentLines",
                 {},
                 "# loans\n\n" + loanA + "\n  \t \n#" + loanC + "\n" + loanB + "\n",
                 {"3 88.85", "6 208.20"}},
        FormCase{"LineEnds",
                 {},
                 loanA + "\r" + loanB + "\r\n\r\n" + loanC,
                 {"1 88.85", "2 208.20", "4 210.02"}},
        FormCase{"MixedErrors",
                 {},
                 "1000\t12A\t1\t1\n1000\t.12\n" + loanA + "\textra\n1000\t.12\t1\t13\n" + loanA +
                     "\n",
                 {"1 ?Redo from start rate", "2 wrong number of fields", "3 wrong number of fields",
                  "4 invalid month", "5 88.85"}},
        FormCase{"AnswerTooLong",
                 {},
                 "1000\t.12\t1\t" + std::string(300, '1') + "\n" + std::string(2000, '1') +
                     "\t.12\t1\t1\n" + loanA + std::string(5000, '\t') + "\n" + loanB + "\n" +
                     std::string(100000, '\t') + "\n",
                 {"1 answer too long month", "2 answer too long amount", "3 answer too long line",
                  "4 208.20", "5 answer too long line"}},
        FormCase{"Ids",
                 {"--id"},
                 "L-1\t" + loanA + "\nL 2\t1000\t.12\n" + std::string(300, 'x') + "\t" + loanB +
                     "\n\t" + loanC + "\n",
                 {"1 L-1 88.85", "2 L 2 wrong number of fields",
                  "3 " + std::string(255, 'x') + " answer too long id", "4 210.02"}},
        FormCase{"Csv", {"--input", "csv"}, csvHeader + "1000,.12,1,1,1986\n", {"2 88.85"}},
        FormCase{"CsvIds",
                 {"--input", "csv"},
                 "amount,id,rate,years,month\n1000,\"L,1\",.12,1,1\n1000,L2,.12\n",
                 {"2 L,1 88.85", "3 L2 wrong number of fields"}},
        FormCase{"CsvColumnsInAnyOrderWithoutYear",
                 {"--input", "csv"},
                 "Month, Years ,rate,AMOUNT\r\n1,2.5,.18,5000\r\n",
                 {"2 208.20"}},
        FormCase{"CsvQuoted",
                 {"--input", "csv"},
                 csvHeader + "\"1000\",\".12\",\"1\",\"JAN\",\"1986\"\n\"1,000\",.12,1,1,1986\n",
                 {"2 88.85", "3 ?Redo from start amount"}},
        FormCase{"CsvLineEndInQuotes",
                 {"--input", "csv"},
                 csvHeader + "1000,.12,1,\"JA\r\nN\",1986\n5000,.18,2.5,1,1986\n",
                 {"2 invalid month", "4 208.20"}},
        FormCase{"CsvBlankRowsAndComments",
                 {"--input", "csv"},
                 "# exported\n" + csvHeader + ",,,,\n\n# none\n1000,.12,1,1,1986\n",
                 {"6 88.85"}},
        FormCase{"CsvWrongFieldCount",
                 {"--input", "csv"},
                 csvHeader + "1000,.12,1\n1000,.12,1,1,1986,x\n",
                 {"2 wrong number of fields", "3 wrong number of fields"}},
        FormCase{"CsvByteOrderMark",
                 {"--input", "csv"},
                 "\xEF\xBB\xBF" + csvHeader + "1000,.12,1,1,1986\n",
                 {"2 88.85"}},
        FormCase{"CsvQuoteInsideAField",
                 {"--input", "csv", "--id"},
                 csvIdHeader + "O\"Brien,1000,.1,1,1,1990\nSmith 5\" disk,1000,.1,1,1,1990\n"
                               "C,1000,.1,1,1,1990\n",
                 {"2 O\"Brien 87.92", "3 Smith 5\" disk 87.92", "4 C 87.92"}},
        FormCase{"CsvQuotedFieldWithQuotesAndTextAfterIt",
                 {"--input", "csv"},
                 csvIdHeader + "\"say \"\"hi\"\"\",1000,.1,1,1,1990\n\"A\"B,1000,.1,1,1,1990\n",
                 {"2 say \"hi\" 87.92", "3 AB 87.92"}},
        // Closed within the input: a line end inside quotes is the field's.
        FormCase{"CsvQuoteClosedOnALaterLine",
                 {"--input", "csv"},
                 csvIdHeader + "\"two\nlines\",1000,.1,1,1,1990\nB,1000,.1,1,1,1990\n",
                 {"2 two\u25D9lines 87.92", "4 B 87.92"}},
        quoteNeverClosed("CsvQuoteNeverClosedBeforeTheEnd", 3),
        quoteNeverClosed("CsvQuoteNeverClosedWithinAnAnswer", 40),
        FormCase{"CsvIdsStartingWithHash",
                 {"--input", "csv"},
                 csvIdHeader + "#1001,1000,.1,1,1,1990\n# 2,1000,.1,1,1,1990\n",
                 {"2 #1001 87.92", "3 # 2 87.92"}},
        FormCase{"IdsStartingWithHash",
                 {"--id"},
                 "#1001\t" + loanA + "\n# not a comment\t" + loanB + "\n",
                 {"1 #1001 88.85", "2 # not a comment 208.20"}},
        FormCase{"CsvCommentsWhereTheIdIsNotFirst",
                 {"--input", "csv"},
                 "amount,rate,years,month,year,id\n# none\n1000,.12,1,1,1986,#7\n",
                 {"3 #7 88.85"}},
        FormCase{"CsvAnswerTooLong",
                 {"--input", "csv"},
                 csvHeader + "1000,.12,1,\"" + std::string(300, '1') + "\",1986\n" +
                     std::string(100000, ',') + "1\n1000,.12,1,1,1986\n",
                 {"2 answer too long month", "3 answer too long line", "4 88.85"}}),
    test::NamedBy<&FormCase::name>{});

// Every kind of loan line a book may hold, one of each: a schedule, no payments at all (a
// negative term, a term under a month), a fatal error, a refused answer, an invalid month, too
// few and too many fields, an id that begins with "#".
const std::string everyKindOfLoan = "a\t" + loanA +
                                    "\nb\t1000\t.1\t-3\t1\t1990\nc\t1000\t.1\t.01\t1\t1990\n"
                                    "d\t1000\t0\t1\t1\t1990\ne\t1000\tx\t1\t1\t1990\n"
                                    "f\t1000\t.1\t1\t13\t1990\ng\t1000\n" +
                                    "h\t" + loanA + "\textra\n#i\t" + loanB + "\n";
constexpr int everyKindCount = 9;

// The loan numbers of the records of each format, in order: "loan N" of the table, the "loan"
// column of CSV (with --id, the second), "loan" of each JSON line.
std::vector<int> recordNumbers(const std::string& format, const std::string& output) {
    std::vector<int> numbers;
    for (const std::string& line : linesOf(output)) {
        int number = 0;
        const bool startsARecord =
            (format == "table" && std::sscanf(line.c_str(), "loan %d", &number) == 1) ||
            (format == "csv" && std::sscanf(line.c_str(), "%*[^,],%d", &number) == 1 &&
             (numbers.empty() || numbers.back() != number)) ||
            (format == "json" && std::sscanf(line.c_str(), "{\"loan\":%d", &number) == 1);
        if (startsARecord) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

class EveryLoanLine : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryLoanLine, GivesOneRecord) {
    const std::string format = GetParam();
    const ProgramRun run = runBatch({"--format", format, "--id", "-j", "2", "--batch", "-"},
                                    inputFromPipe(everyKindOfLoan));
    EXPECT_EQ(run.status, 1);
    std::vector<int> expected(everyKindCount);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(recordNumbers(format, run.output), expected) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryLoanLine, ::testing::Values("table", "csv", "json"));

TEST(BatchCsvOutput, ALoanWithNoPaymentsHasTheLineNone) {
    const ProgramRun run = runBatch({"--format", "csv", "--batch", "-"},
                                    inputFromPipe("1000\t.1\t-3\t1\t1990\n1000\t.1\t.01\t1\n"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "loan,number,month,year,interest,principal,balance,total_interest\n"
                          "1,none,,,,,,\n2,none,,,,,,\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    std::string message; // the first line on standard error
};

void PrintTo(const UsageCase& sample, std::ostream* out) {
    *out << sample.name;
}

class BatchUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchUsage, IsRefusedWithStatusTwo) {
    const UsageCase& sample = GetParam();
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), sample.options.begin(), sample.options.end());
    const ProgramRun run = runProgram(arguments, inputFromPipe(sample.input));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), "amort-schedule: " + sample.message);
}

INSTANTIATE_TEST_SUITE_P(
    , BatchUsage,
    ::testing::Values(
        UsageCase{"CsvMissingColumn",
                  {"--input", "csv", "--batch", "-"},
                  "amount,rate,years,year\n1000,.12,1,1986\n",
                  "the CSV header names no \"month\" column"},
        UsageCase{"CsvUnknownColumn",
                  {"--input", "csv", "--batch", "-"},
                  "amount,rate,years,month,notes\n",
                  "the CSV header names a column \"notes\"; the columns are amount, rate, years, "
                  "month, year and id"},
        UsageCase{"CsvRepeatedColumn",
                  {"--input=csv", "--batch", "-"},
                  "amount,rate,Rate,years,month\n",
                  "the CSV header names the column \"rate\" twice"},
        UsageCase{"CsvWithoutHeader",
                  {"--input", "csv", "--batch", "-"},
                  "\n# nothing\n",
                  "the CSV input has no header line (amount,rate,years,month,year)"},
        UsageCase{"CsvIdsWithoutIdColumn",
                  {"--input", "csv", "--id", "--batch", "-"},
                  csvHeader,
                  "--id with CSV input needs an \"id\" column"},
        UsageCase{"TwoBatches",
                  {"--batch", "-", "--batch=b.tsv"},
                  "",
                  "--batch is given twice; one run reads one batch"},
        UsageCase{"UnknownInputForm",
                  {"--input", "xml", "--batch", "-"},
                  "",
                  "unknown input form \"xml\" (tsv, csv)"},
        UsageCase{"IdsWithoutBatch",
                  {"--id", "1000", ".12", "1", "1"},
                  "",
                  "--id and --input describe the lines of a --batch"}),
    test::NamedBy<&UsageCase::name>{});

} // namespace
} // namespace amort
