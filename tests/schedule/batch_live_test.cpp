// amort-schedule --batch beside a producer that writes when it likes, and a stop signal while it
// runs: records follow their lines, and a stop ends the output on a whole record.

#include "support/case_names.h"
#include "support/live_program.h"
#include "support/tmux_session.h" // linesOf

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace amort {
namespace {

const std::string program = AMORT_PROGRAM_AMORT_SCHEDULE;
const std::string shortLoan = "1000\t.1\t1\t1\t1990\n";

// The JSON records are whole and numbered 1, 2, 3... in order: nothing cut, nothing skipped.
void expectWholeRecordsInOrder(const std::string& output) {
    ASSERT_TRUE(output.empty() || output.back() == '\n') << "the last record is cut";
    const std::vector<std::string> records = linesOf(output);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string lead = "{\"loan\":" + std::to_string(i + 1) + ",";
        ASSERT_EQ(records[i].substr(0, lead.size()), lead) << records[i].substr(0, 80);
        ASSERT_EQ(records[i].back(), '}') << "record " << i + 1 << " is cut";
    }
}

TEST(BatchFromASlowProducer, EachRecordFollowsItsLineBeforeMoreInputComes) {
    LiveProgram batch({program, "--format", "json", "-j", "4", "--batch", "-"});
    for (std::size_t line = 1; line <= 3; ++line) {
        batch.write(shortLoan);
        ASSERT_TRUE(batch.waitForLines(line)) << "no record for line " << line;
    }
    batch.closeInput();
    const ProgramRun run = batch.finish();
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(linesOf(run.output).size(), 3U);
    expectWholeRecordsInOrder(run.output);
}

// The harness itself: a program that fills its error pipe (64 kB) before its first line of output
// still gets that line read, and its errors come whole with the end.
TEST(LiveProgramHarness, ReadsTheErrorsWhileWaitingForLines) {
    LiveProgram chatty({"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; echo done"});
    ASSERT_TRUE(chatty.waitForLines(1, std::chrono::seconds(20)));
    const ProgramRun run = chatty.finish();
    EXPECT_EQ(run.output, "done\n");
    EXPECT_EQ(run.errors, std::string(300000, 'e'));
}

struct StopCase {
    const char* name;
    int signal;
};

void PrintTo(const StopCase& sample, std::ostream* out) {
    *out << sample.name;
}

class BatchStopSignal : public ::testing::TestWithParam<StopCase> {};

// Waiting for input: every line given has its record, and the program ends by the signal.
TEST_P(BatchStopSignal, WhileWaitingForInputEndsAfterTheRecordsOfItsLines) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a signal's handler only when the thread it reached next enters the
    // library; a worker that waits for the reader's lock never does, so the handler never wakes
    // the reader that waits for input, and the run waits for ever.
    GTEST_SKIP() << "ThreadSanitizer holds back the stop signal of a thread waiting for a lock";
#endif
    LiveProgram batch({program, "--format", "json", "-j", "3", "--batch", "-"});
    batch.write(shortLoan + shortLoan);
    ASSERT_TRUE(batch.waitForLines(2));
    batch.signal(GetParam().signal);
    const ProgramRun run = batch.finish();
    EXPECT_EQ(run.signal, GetParam().signal) << run.status << " " << run.errors;
    EXPECT_EQ(linesOf(run.output).size(), 2U);
    expectWholeRecordsInOrder(run.output);
}

// Loans of 300 years, far more than can be listed before the signal: the batch stops handing
// them out and ends on a whole record.
class LongBook : public BatchStopSignal {
protected:
    static void SetUpTestSuite() {
        path = std::filesystem::temp_directory_path() /
               ("amort-long-book-" + std::to_string(::getpid()) + ".tsv");
        std::ofstream book(path);
        for (int loan = 0; loan < bookLoans; ++loan) {
            book << "100000\t.1\t300\t1\t1990\n";
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove(path); }

    static constexpr int bookLoans = 20000;
    static inline std::string path;
};

// The book's run in `format`, stopped by the case's signal once `lines` lines have come.
ProgramRun stoppedRun(const std::string& format, const std::string& book, std::size_t lines,
                      int signal) {
    LiveProgram batch({program, "--format", format, "-j", "4", "--batch", book});
    EXPECT_TRUE(batch.waitForLines(lines));
    batch.signal(signal);
    return batch.finish();
}

TEST_P(LongBook, WhileComputingEndsOnAWholeRecord) {
    const ProgramRun run = stoppedRun("json", path, 1, GetParam().signal);
    EXPECT_EQ(run.signal, GetParam().signal) << run.status << " " << run.errors;
    EXPECT_LT(linesOf(run.output).size(), static_cast<std::size_t>(bookLoans));
    expectWholeRecordsInOrder(run.output);
}

TEST_P(LongBook, APdfEndsAsAWholeDocument) {
    const ProgramRun run = stoppedRun("pdf", path, 20, GetParam().signal);
    EXPECT_EQ(run.signal, GetParam().signal) << run.status << " " << run.errors;
    EXPECT_TRUE(run.output.ends_with("%%EOF\n"))
        << run.output.substr(run.output.size() - std::min<std::size_t>(40, run.output.size()));
}

const StopCase stopCases[] = {
    {"Term", SIGTERM},
    {"HangUp", SIGHUP},
    {"Interrupt", SIGINT},
};

INSTANTIATE_TEST_SUITE_P(, BatchStopSignal, ::testing::ValuesIn(stopCases),
                         test::NamedBy<&StopCase::name>{});
INSTANTIATE_TEST_SUITE_P(, LongBook, ::testing::ValuesIn(stopCases),
                         test::NamedBy<&StopCase::name>{});

} // namespace
} // namespace amort
