// A record that has begun to go out is finished without taking memory: from its first piece on,
// every allocation of this process fails, and the record still comes out whole. A writer that
// allocated after its first row would cut its record whenever memory ran out there.

#include "schedule/OrderedBatch.h"
#include "schedule/PdfFormat.h"
#include "schedule/ScheduleCli.h"
#include "support/case_names.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set while a record is part way out: then no allocation of any thread succeeds.
std::atomic<bool> allocationsFail{false};

} // namespace

// The test program's own allocation: the default one, but for the switch. The array forms come to
// these. Not inlined: the compiler would take the free of a block from new for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (!allocationsFail.load(std::memory_order_relaxed)) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            return block;
        }
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}

namespace amort {
namespace {

// The output of a run, its room taken beforehand: allocations fail from the first byte after the
// header (the first piece of the record) until the last byte of the record has come.
class ReservedSink : public ByteSink {
public:
    ReservedSink(std::size_t headerBytes, std::size_t recordEnd)
        : headerBytes_(headerBytes), recordEnd_(recordEnd) {
        text.reserve(recordEnd);
    }
    ~ReservedSink() override { allocationsFail = false; }
    ReservedSink(const ReservedSink&) = delete;
    ReservedSink& operator=(const ReservedSink&) = delete;

    void write(std::string_view bytes) override {
        if (text.size() + bytes.size() > recordEnd_) {
            allocationsFail = false;
            throw OutputFailure{"more output than the record"};
        }
        text += bytes;
        allocationsFail = text.size() > headerBytes_ && text.size() < recordEnd_;
    }
    void stopFailing() { allocationsFail = false; }

    std::string text;

private:
    std::size_t headerBytes_;
    std::size_t recordEnd_;
};

struct CliRun {
    int status = -1;
    std::string output;
    std::string errors;
};

template <class Sink>
CliRun runCli(const std::vector<std::string>& arguments, const std::string& input, Sink& output) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    StringSource in(input);
    std::ostringstream errors;
    ScheduleCliIo io{in, output, errors, "05-17-2024"};
    CliRun run;
    run.status = runScheduleCli(views, io);
    run.errors = errors.str();
    run.output = output.text;
    return run;
}

struct LongRecordCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string input; // the batch on standard input
};

void PrintTo(const LongRecordCase& sample, std::ostream* out) {
    *out << sample.name;
}

// Loans whose records are far longer than a piece, in every format, as a one-line batch and as the
// one loan of the command line: a loan paid off after 12,000 rows, and one whose balance overflows
// after 8,900, which ends its record with the error.
std::vector<LongRecordCase> longRecordCases() {
    struct Loan {
        const char* name;
        std::vector<std::string> answers;
    };
    const std::vector<Loan> loans = {
        {"PaidOff", {"100000", ".01", "1000", "1", "1990"}},
        {"Overflowing", {"3E34", ".08", "1000", "1", "1990"}},
    };
    struct Format {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Format> formats = {{"Table", {"table"}},
                                         {"Csv", {"csv"}},
                                         {"Json", {"json"}},
                                         {"JsonExact", {"json", "--figures", "exact"}},
                                         {"Printer", {"printer"}}};
    const std::string longId(255, 'i');
    std::vector<LongRecordCase> cases;
    for (const Loan& loan : loans) {
        for (const Format& format : formats) {
            const std::string name = std::string(loan.name) + format.name;
            std::vector<std::string> arguments = {"--format"};
            arguments.insert(arguments.end(), format.options.begin(), format.options.end());
            std::vector<std::string> single = arguments;
            single.insert(single.end(), loan.answers.begin(), loan.answers.end());
            cases.push_back({name + "OneLoan", single, ""});
            std::string line = longId; // the longest id there is
            for (const std::string& answer : loan.answers) {
                line += '\t';
                line += answer;
            }
            arguments.insert(arguments.end(), {"-j", "1", "--id", "--batch", "-"});
            cases.push_back({name + "Batch", arguments, line});
        }
    }
    return cases;
}

class LongRecord : public ::testing::TestWithParam<LongRecordCase> {};

TEST_P(LongRecord, IsFinishedWhenMemoryRunsOutAfterItsFirstPiece) {
    const LongRecordCase& sample = GetParam();
    StringSink free;
    const CliRun expected = runCli(sample.arguments, sample.input, free);
    ASSERT_GT(expected.output.size(), std::size_t{512} * 1024) << "a record of several pieces";
    // The CSV header goes out before the loan: memory is plenty until its record starts.
    const std::size_t header = sample.arguments[1] == "csv" ? expected.output.find('\n') + 1 : 0;

    ReservedSink reserved(header, expected.output.size());
    const CliRun run = runCli(sample.arguments, sample.input, reserved);
    reserved.stopFailing();
    EXPECT_EQ(run.status, expected.status) << run.errors;
    EXPECT_EQ(run.errors, expected.errors);
    EXPECT_EQ(run.output.size(), expected.output.size());
    EXPECT_TRUE(run.output == expected.output);
}

INSTANTIATE_TEST_SUITE_P(, LongRecord, ::testing::ValuesIn(longRecordCases()),
                         test::NamedBy<&LongRecordCase::name>{});

// The PDF format's records, drawn elsewhere: the printer bytes of a long loan, passed on row by
// row.
TEST(LongPdfRecord, IsFinishedWhenMemoryRunsOutAfterItsFirstPiece) {
    const auto run = [](const std::string& line, ByteSink& output) {
        StringSource input(line);
        LineReader reader(input, BatchSyntax::tabs, 4096);
        reader.setLayout(tabLayout(false));
        WriterSetting setting;
        setting.batch = true;
        const std::unique_ptr<ScheduleWriter> writer = makePdfWriter(setting);
        BatchSetting batch;
        return runOrdered(reader, output, batch, [&](const BatchLine& loan, RecordBuffer& out) {
            const LoanOutcome outcome =
                loanOfLine(loan.text, loan.info, tabLayout(false), "05-17-2024");
            return writer->writeLoan(outcome, out).has_value();
        });
    };
    for (const std::string line : {"100000\t.01\t1000\t1\t1990\n", "3E34\t.08\t1000\t1\t1990\n"}) {
        StringSink free;
        run(line, free);
        ASSERT_GT(free.text.size(), std::size_t{512} * 1024) << line;
        ReservedSink reserved(0, free.text.size());
        EXPECT_NO_THROW(run(line, reserved)) << line;
        reserved.stopFailing();
        EXPECT_TRUE(reserved.text == free.text) << line;
    }
}

} // namespace
} // namespace amort
