/*
 * Checks the loan schedule command both as a function call in this process and as the built
 * binary, mostly against exact csv, JSON and table text. In-process runs get a fixed date and
 * string streams, which the batch tests use to feed tab-separated loans as standard input. The
 * binary runs have no fixed date, so their samples either give the year or expect a record that
 * doesn't show it. The expected exit status is 0 for success, 1 when a loan ends in an error
 * record or fatal report, and 2 when the arguments themselves are refused.
 */
#include "schedule/ScheduleCli.h"
#include "support/piped_program.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace amort {
namespace {

struct CliRun {
    // Starts at a value no test accepts, so a status that was never set can't pass for success.
    int status = -1;
    std::string output;
    std::string errors;
};

// amort-schedule in this process, with a fixed date of 05-17-2024.
CliRun runInProcess(const std::vector<std::string_view>& arguments, const std::string& input = {}) {
    StringSource in(input);
    StringSink out;
    std::ostringstream err;
    ScheduleCliIo io{in, out, err, "05-17-2024"};
    CliRun run;
    run.status = runScheduleCli(arguments, io);
    run.output = out.text;
    run.errors = err.str();
    return run;
}

// The built binary, from an argument vector: its standard output and exit status.
CliRun runBinary(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {AMORT_PROGRAM_AMORT_SCHEDULE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Reading from /dev/null gives end of file at once, so the binary can't hang waiting for
    // standard input.
    const ProgramRun run = runProgram(command, inputFromFile("/dev/null"));
    return {run.status, run.output, run.errors};
}

// The newline that ends the text adds no empty last line, so the size of the result is the number
// of records. Empty text gives no lines, and a carriage return would stay in its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct PaymentCase {
    const char *amount, *rate, *years;
    const char* payment;
};

// The usual annuity formula gives these values. For 1000 at .12 the monthly rate is .01, so one
// year is 10 / (1 - 1.01^-12) = 88.85. A term of -1 turns the exponent round, 10 / (1 - 1.01^12) =
// -78.85, and is expected as a negative payment, not as an error.
const PaymentCase paymentCases[] = {
    {"1000", ".12", "1", "88.85"},    {"10000", ".095", "5", "210.02"},
    {"5000", ".18", "2.5", "208.20"}, {"100000", ".10", "30", "877.57"},
    {"1000", ".12", "-1", "-78.85"},
};

TEST(ScheduleBinary, PaymentsOfTheSampleLoans) {
    for (const PaymentCase& sample : paymentCases) {
        const CliRun run =
            runBinary({"--format", "json", sample.amount, sample.rate, sample.years, "1", "1986"});
        EXPECT_EQ(run.status, 0) << sample.amount;
        // The quotes around the value make this a match of the whole field, so 88.85 wouldn't be
        // found in 188.85 or 88.851.
        EXPECT_NE(run.output.find(std::string("\"payment\":\"") + sample.payment + "\""),
                  std::string::npos)
            << run.output.substr(0, 200);
    }
}

struct RowsCase {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::size_t, const char*>> lines; // line index (0 is the header), text
};

// In the first loan, row 1 has interest 1000 x .01 = 10.00, principal 88.85 - 10.00 = 78.85 and
// balance 921.15; row 2 takes its interest from that balance, 9.21, and the total grows to 19.21.
// The other loans test the calendar. Start month 2.5 shows as FEB, but ten months on it stands at
// 12.5, and row 11 is expected as JAN 1987, where month 2 would give DEC 1986. The year 0086 is
// shown as typed until the first new year, which then reads 87.
const RowsCase rowsCases[] = {
    {{"1000", ".12", "1", "1", "1986"},
     {{1, "1,1,JAN,1986,10.00,78.85,921.15,10.00"},
      {2, "1,2,FEB,1986,9.21,79.64,841.51,19.21"},
      {11, "1,11,NOV,1986,1.75,87.10,87.96,65.31"},
      {12, "1,12,DEC,1986,0.88,87.96,0.00,66.19"}}},
    {{"100000", ".10", "30", "1", "1986"},
     {{1, "1,1,JAN,1986,833.33,44.24,99955.76,833.33"},
      {2, "1,2,FEB,1986,832.96,44.61,99911.16,1666.29"}}},
    {{"1000", ".12", "1", "11", "1986"},
     {{1, "1,1,NOV,1986,10.00,78.85,921.15,10.00"},
      {2, "1,2,DEC,1986,9.21,79.64,841.51,19.21"},
      {3, "1,3,JAN,1987,8.42,80.43,761.08,27.63"}}},
    {{"1000", ".12", "1", "2.5", "1986"},
     {{1, "1,1,FEB,1986,10.00,78.85,921.15,10.00"}, {11, "1,11,JAN,1987,1.75,87.10,87.96,65.31"}}},
    {{"1000", ".12", "1", "DECEMBER", "0086"},
     {{1, "1,1,DEC,0086,10.00,78.85,921.15,10.00"}, {2, "1,2,JAN,87,9.21,79.64,841.51,19.21"}}},
};

TEST(ScheduleBinary, CsvRowsAsTheListingShowsThem) {
    for (const RowsCase& sample : rowsCases) {
        std::vector<std::string> arguments = {"--format", "csv"};
        arguments.insert(arguments.end(), sample.arguments.begin(), sample.arguments.end());
        const CliRun run = runBinary(arguments);
        ASSERT_EQ(run.status, 0);
        const std::vector<std::string> lines = linesOf(run.output);
        // The at() calls throw on a missing line, so short output fails the test instead of
        // reading past the end of the vector.
        ASSERT_EQ(lines.at(0), "loan,number,month,year,interest,principal,balance,total_interest");
        for (const auto& [index, text] : sample.lines) {
            EXPECT_EQ(lines.at(index), text) << sample.arguments[3];
        }
    }
}

TEST(ScheduleBinary, TermThatIsNotWholeListsThirtyRows) {
    const CliRun run = runBinary({"--format", "csv", "5000", ".18", "2.55", "1", "1986"});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.output);
    // 2.55 x 12 = 30.6 payments, of which 30 are listed; the header makes 31 lines.
    ASSERT_EQ(lines.size(), 31U);
    EXPECT_EQ(lines.back().substr(0, 10), "1,30,JUN,1");
    // No row is the last: the balance after the 30th payment is left over.
    std::vector<std::string> fields;
    std::istringstream last(lines.back());
    for (std::string field; std::getline(last, field, ',');) {
        fields.push_back(field);
    }
    // Field 6, counted from 0, is the balance in the order of the csv header. The size has to be
    // checked before it is indexed.
    ASSERT_EQ(fields.size(), 8U);
    EXPECT_NE(fields[6], "0.00");
}

struct FatalCase {
    std::vector<std::string> arguments;
    const char* record;
};

// The year is left out and the record doesn't show one, so the result doesn't depend on the day of
// the run. A zero rate and a zero term both make the annuity divisor 1 - 1 = 0. A rate of 1.2 over
// 100 years needs 1.1^1200, about 10^50, which is beyond single precision.
const FatalCase fatalCases[] = {
    {{"1000", "0", "1", "1"}, R"({"loan":1,"error":"Division by zero","line":510})"},
    {{"1000", ".12", "0", "1"}, R"({"loan":1,"error":"Division by zero","line":510})"},
    {{"1000", "1.2", "100", "1"}, R"({"loan":1,"error":"Overflow","line":510})"},
    {{"1E37", "12", "1", "1"}, R"({"loan":1,"error":"Overflow","line":320})"},
    {{"1000", ".12", "1", "1E39"}, R"({"loan":1,"error":"Overflow","line":400})"},
};

TEST(ScheduleBinary, FatalErrorsAsTheProgramReportsThem) {
    for (const FatalCase& sample : fatalCases) {
        std::vector<std::string> arguments = {"--format", "json"};
        arguments.insert(arguments.end(), sample.arguments.begin(), sample.arguments.end());
        const CliRun run = runBinary(arguments);
        EXPECT_EQ(run.status, 1) << sample.record;
        // Comparing the whole output also proves that no summary or row comes out before the error
        // record.
        EXPECT_EQ(run.output, std::string(sample.record) + "\n");
    }
}

TEST(ScheduleCli, TableShowsSummaryHeadingsAndRows) {
    const CliRun run = runInProcess({"1000", ".12", "1", "1", "1986"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = linesOf(run.output);
    // Five lines of summary and headings come before the 12 payments, so payment n is at index n +
    // 4: the first at 5, the twelfth at 16.
    ASSERT_EQ(lines.size(), 17U);
    EXPECT_EQ(lines[0], "AMOUNT OF LOAN  ->   1000.00" + std::string(21, ' ') +
                            "INTEREST RATE   ->        12");
    EXPECT_EQ(lines[1], "TERM IN YEARS   ->         1" + std::string(21, ' ') +
                            "MONTHLY PAYMENT ->     88.85");
    EXPECT_EQ(lines[3].substr(0, 8), "PMT#   D");
    EXPECT_EQ(lines[5],
              "   1   JAN 1986       10.00           78.85           921.15            10.00");
    EXPECT_EQ(lines[16].substr(0, 15), "  12   DEC 1986");
}

TEST(ScheduleCli, TableEndsWithTheFatalReport) {
    const CliRun run = runInProcess({"1000", "0", "1", "1"});
    EXPECT_EQ(run.status, 1);
    // The report goes to both streams, and just the one on the error stream carries the program
    // name.
    EXPECT_EQ(run.output, "Division by zero in line 510\n");
    EXPECT_EQ(run.errors, "amort-schedule: Division by zero in line 510\n");
}

// 1.8 million years of payments: the payment numbers stop growing at 2^24, so the listing could
// never end.
TEST(ScheduleCli, EndlessScheduleIsAnErrorRecordWithoutRows) {
    // 1500000 years are 18000000 payments, more than 2^24 = 16777216, where a single-precision
    // number plus 1 rounds back to itself.
    const CliRun run = runInProcess({"--format", "json", "1000", ".0000015", "1500000", "1"});
    EXPECT_EQ(run.status, 1);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The loan's amount is still reported although its rows are empty.
    EXPECT_EQ(run.output.rfind(R"({"loan":1,"amount":"1000.00",)", 0), 0U) << run.output;
    EXPECT_NE(run.output.find(R"("rows":[],"error":"endless schedule"})"), std::string::npos)
        << run.output;
}

TEST(ScheduleCli, NoYearIsTheCurrentYear) {
    const CliRun run = runInProcess({"--format", "csv", "1000", ".12", "1", "JAN"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(linesOf(run.output).at(1), "1,1,JAN,2024,10.00,78.85,921.15,10.00");
}

struct RefusalCase {
    std::vector<std::string_view> arguments;
    const char* message;
};

// A month number out of range gives one beep and an unknown name two; names in lower case count as
// unknown. A comma is refused inside a number and inside the year. The escape byte 1b comes back
// as the UTF-8 bytes of a left arrow, so a quoted answer can't send control sequences to the
// terminal.
const RefusalCase refusalCases[] = {
    {{"1000", "12A", "1", "1"}, "amort-schedule: rate \"12A\": ?Redo from start\n"},
    {{"1E39", ".12", "1", "1"}, "amort-schedule: amount \"1E39\": Overflow\n"},
    {{"1000", ".12", "1,5", "1"}, "amort-schedule: term \"1,5\": ?Redo from start\n"},
    {{"1000", ".12", "1", "13"}, "amort-schedule: month \"13\": invalid month (1 beep)\n"},
    {{"1000", ".12", "1", "jan"}, "amort-schedule: month \"jan\": invalid month (2 beeps)\n"},
    {{"1000", ".12", "1", "JAN", "19,86"}, "amort-schedule: year \"19,86\": ?Redo from start\n"},
    {{"1000", ".12", "1", "\x1b[2J"},
     "amort-schedule: month \"\xe2\x86\x90[2J\": invalid month (2 beeps)\n"},
};

TEST(ScheduleCli, RefusedAnswersNameTheFieldAndTheText) {
    for (const RefusalCase& sample : refusalCases) {
        const CliRun run = runInProcess(sample.arguments);
        EXPECT_EQ(run.status, 2) << sample.message;
        EXPECT_EQ(run.errors, sample.message);
        // A refusal leaves standard output empty, unlike a fatal error, which is reported there
        // too.
        EXPECT_EQ(run.output, "");
    }
}

TEST(ScheduleCli, BadOptionsAndHelp) {
    EXPECT_EQ(runInProcess({"--format", "xml", "1000", ".12", "1", "1"}).status, 2);
    EXPECT_EQ(runInProcess({"-j", "0", "--batch", "-"}).status, 2);
    EXPECT_EQ(runInProcess({"1000", ".12"}).status, 2);
    EXPECT_EQ(runInProcess({"--batch", "/nonexistent/loans.tsv"}).status, 2);
    const CliRun help = runInProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--batch FILE"), std::string::npos);
    EXPECT_NE(help.output.find("N,error,Division by zero,line=510,,,,"), std::string::npos);
}

const char* const mixedBatch = "1000\t.12\t1\t1\t1986\n"        // 1: good
                               "1000\t12A\t1\t1\t1986\n"        // 2: refused rate
                               "1000\t.12\t1\t13\t1986\n"       // 3: one beep
                               "1000\t0\t1\t1\t1986\n"          // 4: division by zero
                               "1000\t.12\t1\n"                 // 5: three fields
                               "1000\t.12\t1\tJAN\r\n"          // 6: four fields, CRLF
                               "1E39\t.12\t1\t1\t1986\n"        // 7: overflow at the prompt
                               "1000\t.12\t1\tJAN\t1\"\\\x01\n" // 8: a year JSON must escape
                               "\xff\xfe\t\x80\t\t\t\t\t\n";    // 9: junk, seven fields

TEST(ScheduleCli, BatchRecordsInInputOrder) {
    const CliRun run = runInProcess({"--format", "json", "-j", "3", "--batch", "-"}, mixedBatch);
    // One failed loan is enough for status 1, but the loans after it are still worked out.
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = linesOf(run.output);
    ASSERT_EQ(lines.size(), 9U);
    // The first 78 characters are the loan's summary up to the opening of its rows.
    EXPECT_EQ(lines[0].substr(0, 78),
              R"({"loan":1,"amount":"1000.00","rate":"12","term":"1","payment":"88.85","rows":[)");
    EXPECT_NE(
        lines[0].find(
            R"({"number":"12","month":"DEC","year":"1986","interest":"0.88","principal":"87.96","balance":"0.00","total_interest":"66.19"}]})"),
        std::string::npos);
    EXPECT_EQ(lines[1], R"({"loan":2,"error":"?Redo from start","field":"rate"})");
    EXPECT_EQ(lines[2], R"({"loan":3,"error":"invalid month","beeps":1})");
    EXPECT_EQ(lines[3], R"({"loan":4,"error":"Division by zero","line":510})");
    EXPECT_EQ(lines[4], R"({"loan":5,"error":"wrong number of fields","fields":3})");
    // The missing fifth field falls back to the year of the fixed date. The carriage return must
    // be dropped with the line end, since a month of JAN plus that byte wouldn't be a known name.
    EXPECT_NE(lines[5].find(R"("year":"2024")"), std::string::npos);
    EXPECT_EQ(lines[6], R"({"loan":7,"error":"Overflow","field":"amount"})");
    // The quote and the backslash each gain a backslash, and byte 01 becomes the UTF-8 bytes of a
    // smiling face.
    EXPECT_NE(lines[7].find("\"year\":\"1\\\"\\\\\xe2\x98\xba\""), std::string::npos)
        << lines[7].substr(0, 200);
    EXPECT_EQ(lines[8], R"({"loan":9,"error":"wrong number of fields","fields":7})");
}

TEST(ScheduleCli, CsvErrorRecordsCannotBeTakenForRows) {
    const CliRun run = runInProcess({"--format", "csv", "-j", "2", "--batch", "-"}, mixedBatch);
    const std::vector<std::string> lines = linesOf(run.output);
    // Each record is padded to the eight columns of the header, so a csv reader sees an even
    // table. The word error stands in the second column, where a row has its payment number.
    const std::vector<std::string> errors = {
        "2,error,?Redo from start,field=rate,,,,", "3,error,invalid month,beeps=1,,,,",
        "4,error,Division by zero,line=510,,,,",   "5,error,wrong number of fields,fields=3,,,,",
        "7,error,Overflow,field=amount,,,,",       "9,error,wrong number of fields,fields=7,,,,"};
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(",error,") != std::string::npos) {
            found.push_back(line);
        }
    }
    EXPECT_EQ(found, errors);
}

TEST(ScheduleCli, AnswersLongerThanThePromptTakesAreRecords) {
    // Both long answers have 256 characters: the month is all digits, the amount 255 blanks and a
    // 1. Leading blanks therefore count towards the length.
    const std::string batch = "1000\t.12\t1\t" + std::string(256, '1') + "\t1986\n" +
                              std::string(255, ' ') + "1\t.12\t1\tJAN\t1986\n";
    const std::vector<std::string> lines =
        linesOf(runInProcess({"--format", "json", "--batch", "-"}, batch).output);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], R"({"loan":1,"error":"answer too long","field":"month"})");
    EXPECT_EQ(lines[1], R"({"loan":2,"error":"answer too long","field":"amount"})");
}

// Lines of seeded random bytes, weighted towards what the converters look at: every line that
// is neither blank nor a comment gives exactly one record, numbered by its line, and nothing ends
// the batch.
TEST(ScheduleCli, AnyBytesGiveOneRecordPerLine) {
    // Holds no newline, which would split a line and upset the numbering, and no zero byte, which
    // would end the string early.
    const std::string alphabet = "0123456789.,-+EeDd%#!&HhOo \"\tJANDECjan\x01\x1b\x7f\x80\xff";
    // The fixed seed makes a failure repeatable.
    std::mt19937 generator(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::string batch;
    std::vector<long> loanLines;
    const int lineCount = 3000;
    for (int line = 1; line <= lineCount; ++line) {
        std::string text;
        for (int i = length(generator); i > 0; --i) {
            text += alphabet[pick(generator)];
        }
        // Mirrors the reader's rule for skipped lines. A # counts as a comment just in the first
        // column, so a blank followed by # is still a loan.
        if (text.find_first_not_of(" \t") != std::string::npos && !text.starts_with('#')) {
            loanLines.push_back(line);
        }
        batch += text + '\n';
    }
    const CliRun run = runInProcess({"--format", "json", "-j", "4", "--batch", "-"}, batch);
    // Random loans may fail, but status 2 would mean that the batch as a whole was refused.
    EXPECT_TRUE(run.status == 0 || run.status == 1);
    const std::vector<std::string> lines = linesOf(run.output);
    ASSERT_EQ(lines.size(), loanLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The comma after the number keeps loan 1 from matching loan 12.
        EXPECT_EQ(lines[i].rfind("{\"loan\":" + std::to_string(loanLines[i]) + ",", 0), 0U)
            << lines[i];
        EXPECT_EQ(lines[i].back(), '}');
    }
}

TEST(ScheduleCli, ThreadsDoNotChangeTheOutput) {
    std::mt19937 generator(42);
    std::uniform_int_distribution<int> amount(100, 500000);
    // The digits follow the point without padding, so 5 gives a rate of .5 and 250 gives .250. A 0
    // here or in the years leads to a division by zero, and month 13 is refused, so error records
    // are mixed in with the schedules.
    std::uniform_int_distribution<int> tenths(0, 250);
    std::uniform_int_distribution<int> years(0, 40);
    std::uniform_int_distribution<int> month(0, 14);
    std::string batch;
    for (int loan = 0; loan < 300; ++loan) {
        batch += std::to_string(amount(generator)) + "\t." + std::to_string(tenths(generator)) +
                 "\t" + std::to_string(years(generator)) + "\t" + std::to_string(month(generator)) +
                 "\t1990\n";
    }
    // Both runs read the same text and differ just in the thread count, so a difference can come
    // only from how the work is shared out.
    const CliRun single = runInProcess({"--format", "csv", "-j", "1", "--batch", "-"}, batch);
    const CliRun parallel = runInProcess({"--format", "csv", "-j", "7", "--batch", "-"}, batch);
    EXPECT_EQ(single.output, parallel.output);
    EXPECT_EQ(single.status, parallel.status);
    // Guards against two outputs that are equal because they hold little: 300 short error records
    // would stay far below this size.
    EXPECT_GT(single.output.size(), 100000U);
}

} // namespace
} // namespace amort
