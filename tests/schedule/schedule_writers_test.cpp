#include "schedule/LoanOutcome.h"
#include "schedule/PrinterFormat.h"
#include "schedule/RecordBuffer.h"
#include "schedule/ScheduleWriters.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace amort {
namespace {

using WriterMaker = std::unique_ptr<ScheduleWriter> (*)(const WriterSetting&);

struct FormatCase {
    const char* name;
    WriterMaker make;
};

void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.name;
}

const FormatCase formatCases[] = {
    {"table", makeTableWriter},
    {"csv", makeCsvWriter},
    {"json", makeJsonWriter},
    {"printer", makePrinterWriter},
};

// A record passed on at every row: what is left in `text` moves to `passedOn`, as the batch
// passes a long loan on to its output before the loan is complete.
class StreamedRecord : public RecordBuffer {
public:
    void rowDone() override {
        passedOn += text;
        text.clear();
        ++rows;
    }
    std::string whole() const { return passedOn + text; }

    std::string passedOn;
    int rows = 0;
};

std::string heldWhole(const ScheduleWriter& writer, const LoanOutcome& loan) {
    RecordBuffer record;
    writer.writeLoan(loan, record);
    return record.text;
}

struct StreamedLoan {
    LoanAnswers answers;
    const char* what;
};

const StreamedLoan streamedLoans[] = {
    {{"1000", ".12", "1", "1", "1986", ""}, "twelve rows"},
    {{"100000", ".10", "30", "NOV", "1986", ""}, "more than one printed page"},
    {{"5000", ".18", "2.55", "12", "1986", ""}, "a term that is not whole"},
    {{"1000", "0", "1", "1", "1986", ""}, "a fatal error before the rows"},
    {{"1000", "x", "1", "1", "1986", ""}, "a refused answer"},
};

class RecordStreaming : public testing::TestWithParam<FormatCase> {};

TEST_P(RecordStreaming, PassedOnRowByRowGivesTheSameBytesAsHeldWhole) {
    const std::unique_ptr<ScheduleWriter> writer = GetParam().make({});
    for (const StreamedLoan& sample : streamedLoans) {
        const LoanOutcome loan = computeLoan(sample.answers, "04-07-1986");
        StreamedRecord streamed;
        writer->writeLoan(loan, streamed);
        EXPECT_TRUE(streamed.whole() == heldWhole(*writer, loan)) << sample.what;
    }
}

TEST_P(RecordStreaming, EveryRowIsPassedOnAsItEnds) {
    const std::unique_ptr<ScheduleWriter> writer = GetParam().make({});
    const LoanOutcome loan = computeLoan({"100000", ".10", "30", "NOV", "1986", ""}, "04-07-1986");
    StreamedRecord streamed;
    writer->writeLoan(loan, streamed);
    // The printed listing passes on each printed line: the summary and the headings of its pages
    // are lines too.
    if (std::string(GetParam().name) == "printer") {
        EXPECT_GT(streamed.rows, 360);
    } else {
        EXPECT_EQ(streamed.rows, 360);
    }
    // What is still held is at most the end of the record, never rows.
    EXPECT_LT(streamed.text.size(), 200U);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordStreaming, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
} // namespace amort
