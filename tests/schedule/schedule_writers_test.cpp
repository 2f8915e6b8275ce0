/*
 * Runs the table, CSV, JSON and printer writers on sample loans and compares the records they put
 * into a RecordBuffer. One group of tests writes each loan twice, into a plain buffer and into one
 * that empties itself at every rowDone, and expects the same bytes, the expected number of calls
 * and, for a loan that overflows among its rows, the same returned error. Another checks how
 * records begin under different settings, covering plain values, ids, quoting and the formula
 * guard. The last reads shown and plain CSV figures back and compares them as numbers.
 */
#include "schedule/LoanOutcome.h"
#include "schedule/PrinterFormat.h"
#include "schedule/RecordBuffer.h"
#include "schedule/ScheduleWriters.h"
#include "support/case_names.h"

#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

namespace amort {
namespace {

using WriterMaker = std::unique_ptr<ScheduleWriter> (*)(const WriterSetting&);

struct FormatCase {
    const char* name;
    WriterMaker make;
};

// GoogleTest finds this overload by the argument's type and uses it for the parameter in its
// output. Without it the struct would be printed as raw bytes, function pointer included.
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
    // Clearing `text` after the move means that its size at the end measures only what was written
    // since the last call. That is what lets a test tell a writer that reports its rows from one
    // that holds them back.
    void rowDone() override {
        passedOn += text;
        text.clear();
        ++rows;
    }
    // The tail written after the last rowDone is still in `text`, so both parts are needed, in
    // this order, to get the full record.
    std::string whole() const { return passedOn + text; }

    std::string passedOn;
    // Counts calls of rowDone, which for the printer format are printed lines and not rows of the
    // loan.
    int rows = 0;
};

// The error that writeLoan may return is dropped on purpose of comparison: the text of a record
// that ends in an error is returned like any other. The loan is computed afresh on each call, so
// no state is carried over from an earlier write.
std::string heldWhole(const ScheduleWriter& writer, const LoanAnswers& answers) {
    LoanOutcome loan = computeLoan(answers, "04-07-1986");
    RecordBuffer record;
    writer.writeLoan(loan, record);
    return record.text;
}

struct StreamedLoan {
    LoanAnswers answers;
    const char* what;
};

// The last two entries yield error records without rows, so the comparison also covers records in
// which everything may still be in `text` at the end.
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
        LoanOutcome loan = computeLoan(sample.answers, "04-07-1986");
        StreamedRecord streamed;
        writer->writeLoan(loan, streamed);
        // Compared inside EXPECT_TRUE so that a mismatch prints the short description of the loan
        // and not two records of hundreds of lines.
        EXPECT_TRUE(streamed.whole() == heldWhole(*writer, sample.answers)) << sample.what;
    }
}

TEST_P(RecordStreaming, EveryRowIsPassedOnAsItEnds) {
    const std::unique_ptr<ScheduleWriter> writer = GetParam().make({});
    // A term of 30 years at 12 payments a year gives the 360 rows expected below.
    LoanOutcome loan = computeLoan({"100000", ".10", "30", "NOV", "1986", ""}, "04-07-1986");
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

// Twenty rows, then the total interest overflows in the schedule's step 320.
const LoanAnswers faultAmongRows = {"1e36", "1", "40", "1", "1990", ""};

TEST_P(RecordStreaming, AFaultAmongTheRowsIsReturnedAndTheLoanIsLeftAsItWas) {
    const std::unique_ptr<ScheduleWriter> writer = GetParam().make({});
    const LoanOutcome loan = computeLoan(faultAmongRows, "04-07-1986");
    // The fault must not be known yet at this point. It arises only while the rows are written, so
    // writeLoan has to report it through its return value, the loan being const.
    ASSERT_FALSE(loan.error.has_value());
    RecordBuffer first;
    RecordBuffer second;
    // The same loan object is written twice. Equal errors and equal text show that the first write
    // left nothing behind that changes the second.
    const std::optional<LoanError> firstError = writer->writeLoan(loan, first);
    const std::optional<LoanError> secondError = writer->writeLoan(loan, second);
    EXPECT_FALSE(loan.error.has_value());
    for (const std::optional<LoanError>& error : {firstError, secondError}) {
        ASSERT_TRUE(error.has_value());
        // std::get_if gives null when the error holds another alternative, so the kind of error is
        // asserted before its step is read.
        const auto* fatal = std::get_if<FatalFault>(&*error);
        ASSERT_NE(fatal, nullptr);
        EXPECT_EQ(fatal->step, 320);
    }
    EXPECT_TRUE(first.text == second.text);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordStreaming, testing::ValuesIn(formatCases),
                         test::NamedBy<&FormatCase::name>{});

// The record of one loan, written whole.
std::string recordOf(WriterMaker make, const WriterSetting& setting, const LoanAnswers& answers) {
    // The temporary writer lives until the end of this full expression, so it outlasts the call
    // that uses it, and the result is a string of its own.
    return heldWhole(*make(setting), answers);
}

WriterSetting valueSetting() {
    WriterSetting setting;
    // With this form the first balance of largeLoan comes out as 1851578.8, where the default form
    // shows %1851578.75.
    setting.figures = WriterSetting::FigureForm::value;
    return setting;
}

WriterSetting idSetting() {
    WriterSetting setting;
    setting.withIds = true;
    return setting;
}

// One writer, setting and loan with the opening its record must have. `what` also becomes the
// test's name, so it has to differ from every other case even after punctuation is replaced.
struct RecordCase {
    const char* what;
    WriterMaker make;
    WriterSetting setting;
    LoanAnswers answers;
    const char* expected; // the record starts with it
};

void PrintTo(const RecordCase& sample, std::ostream* out) {
    *out << sample.what;
}

// The first month's interest is 1000 * .12 / 12 = 10. With a payment of 88.85 that leaves 78.85 of
// principal and a balance of 921.15, the figures of the first expected row.
const LoanAnswers smallLoan{"1000", ".12", "1", "1", "1986", ""};
const LoanAnswers largeLoan{"2000000", ".25", "1", "1", "1986", ""};

LoanAnswers withYear(const char* year) {
    return {"1000", ".12", "1", "1", year, ""};
}

// A rate of "x" is refused, which gives the cases an error record that still carries the id.
LoanAnswers withId(const char* id, const char* rate = ".12") {
    return {"1000", rate, "1", "1", "1986", id};
}

// Objects in one file are initialised in order of definition, so the two loans above are ready
// when they are copied here. Guard and quoting combine in the year =1"2: an apostrophe goes in
// front, then the cell is quoted and its inner quote doubled, giving "'=1""2".
const RecordCase recordCases[] = {
    {"csv values", makeCsvWriter, valueSetting(), smallLoan,
     "1,1,JAN,1986,10,78.85,921.15,10\n1,2,FEB,1986,9.21,79.64,841.51,19.21\n"},
    {"csv values of figures shown with %", makeCsvWriter, valueSetting(), largeLoan,
     "1,1,JAN,1986,41666.67,148421.31,1851578.8,41666.67\n"},
    {"csv figures shown with %",
     makeCsvWriter,
     {},
     largeLoan,
     "1,1,JAN,1986,41666.67,148421.31,%1851578.75,41666.67\n"},
    {"json values are numbers", makeJsonWriter, valueSetting(), smallLoan,
     R"({"loan":1,"amount":1000,"rate":12,"term":1,"payment":88.85,"rows":[{"number":1,)"
     R"("month":"JAN","year":"1986","interest":10,"principal":78.85,"balance":921.15,)"
     R"("total_interest":10},{"number":2,)"},
    {"json value of an amount shown with %", makeJsonWriter, valueSetting(), largeLoan,
     R"({"loan":1,"amount":2000000,"rate":25,"term":1,"payment":190087.98,)"},
    {"json error records keep their form",
     makeJsonWriter,
     valueSetting(),
     {"1000", "0", "1", "1", "1986", ""},
     R"({"loan":1,"error":"Division by zero","line":510})"
     "\n"},
    // The guard against formulas, on the typed year.
    {"csv year opening with equals", makeCsvWriter, {}, withYear("=1+1"), "1,1,JAN,'=1+1,10.00,"},
    {"csv year opening with plus", makeCsvWriter, {}, withYear("+123"), "1,1,JAN,'+123,10.00,"},
    {"csv year opening with minus", makeCsvWriter, {}, withYear("-198"), "1,1,JAN,'-198,10.00,"},
    {"csv year opening with at", makeCsvWriter, {}, withYear("@SUM"), "1,1,JAN,'@SUM,10.00,"},
    {"csv year guarded and quoted",
     makeCsvWriter,
     {},
     withYear("=1\"2"),
     "1,1,JAN,\"'=1\"\"2\",10.00,"},
    {"csv year of a tab is its glyph, no formula",
     makeCsvWriter,
     {},
     withYear("\t123"),
     "1,1,JAN,\u25CB123,10.00,"},
    {"csv negative figures are numbers, not guarded",
     makeCsvWriter,
     {},
     {"-1000", ".12", "1", "1", "1986", ""},
     "1,1,JAN,1986,-10.00,-78.85,"},
    {"json is not guarded",
     makeJsonWriter,
     {},
     withYear("=1+1"),
     R"({"loan":1,"amount":"1000.00","rate":"12","term":"1","payment":"88.85","rows":[{"number":"1","month":"JAN","year":"=1+1",)"},
    // Loan ids.
    {"csv id first", makeCsvWriter, idSetting(), withId("A-17"), "A-17,1,1,JAN,1986,10.00,"},
    {"csv id guarded", makeCsvWriter, idSetting(), withId("=HYPERLINK()"),
     "'=HYPERLINK(),1,1,JAN,1986,"},
    {"csv id quoted", makeCsvWriter, idSetting(), withId("Smith, J."), "\"Smith, J.\",1,1,JAN,"},
    {"csv id in UTF-8 as it is", makeCsvWriter, idSetting(), withId("M\u00FCller"),
     "M\u00FCller,1,1,JAN,"},
    {"csv id of an error record", makeCsvWriter, idSetting(), withId("B2", "x"),
     "B2,1,error,?Redo from start,field=rate,,,,\n"},
    {"json id after the loan number", makeJsonWriter, idSetting(), withId("A-17"),
     R"({"loan":1,"id":"A-17","amount":"1000.00",)"},
    {"json id escaped", makeJsonWriter, idSetting(), withId("a\"b\\c"),
     R"({"loan":1,"id":"a\"b\\c","amount")"},
    {"json id with control codes as glyphs", makeJsonWriter, idSetting(), withId("a\x01\x1b"),
     "{\"loan\":1,\"id\":\"a\u263A\u2190\",\"amount\""},
    {"json id not UTF-8 as glyphs", makeJsonWriter, idSetting(), withId("\xff\x80"),
     "{\"loan\":1,\"id\":\"\u00A0\u00C7\",\"amount\""},
    {"json empty id", makeJsonWriter, idSetting(), withId(""), R"({"loan":1,"id":"","amount")"},
    {"json id of an error record", makeJsonWriter, idSetting(), withId("B2", "x"),
     R"({"loan":1,"id":"B2","error":"?Redo from start","field":"rate"})"
     "\n"},
    {"json without ids has none",
     makeJsonWriter,
     {},
     withId("A-17"),
     R"({"loan":1,"amount":"1000.00",)"},
};

class Records : public testing::TestWithParam<RecordCase> {};

TEST_P(Records, BeginAsTheSettingAsks) {
    const RecordCase& sample = GetParam();
    const std::string record = recordOf(sample.make, sample.setting, sample.answers);
    // substr stops at the end of a record shorter than the expected opening, so such a record
    // fails the comparison and does not throw.
    EXPECT_EQ(record.substr(0, std::string(sample.expected).size()), sample.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, Records, testing::ValuesIn(recordCases),
                         [](const testing::TestParamInfo<RecordCase>& test) {
                             std::string name;
                             for (const char code : std::string(test.param.what)) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so "csv figures shown with %" ends in two underscores. The cast
                                 // is needed because std::isalnum is undefined for negative char
                                 // values.
                                 name += std::isalnum(static_cast<unsigned char>(code)) != 0 ? code
                                                                                             : '_';
                             }
                             return name;
                         });

TEST(CsvHeader, HasTheIdColumnFirstWhenAsked) {
    EXPECT_EQ(makeCsvWriter({})->header(),
              "loan,number,month,year,interest,principal,balance,total_interest\n");
    EXPECT_EQ(makeCsvWriter(idSetting())->header(),
              "id,loan,number,month,year,interest,principal,balance,total_interest\n");
}

// The figures of every value record, read back, are the figures of the shown record: the value
// of "10.00" is 10, of "%1851578.75" 1851578.8, each the same 24-bit number.
TEST(ValueRecords, ReadBackAsTheShownFigures) {
    for (const LoanAnswers& loan :
         {smallLoan, largeLoan, LoanAnswers{"100000", ".10", "30", "NOV", "1986", ""}}) {
        std::istringstream shown(recordOf(makeCsvWriter, {}, loan));
        std::istringstream value(recordOf(makeCsvWriter, valueSetting(), loan));
        int rows = 0;
        // Both records are read in step and the loop ends with the shorter one. The row count
        // checked afterwards keeps an empty or cut record from passing with nothing compared.
        for (std::string shownLine, valueLine;
             std::getline(shown, shownLine) && std::getline(value, valueLine); ++rows) {
            std::istringstream shownCells(shownLine);
            std::istringstream valueCells(valueLine);
            for (std::string a, b;
                 std::getline(shownCells, a, ',') && std::getline(valueCells, b, ',');) {
                // Month names hold no digits and std::stod would throw on them, so they are passed
                // over.
                if (a == "JAN" || a.find_first_of("0123456789") == std::string::npos) {
                    continue;
                }
                const std::string digits = a.front() == '%' ? a.substr(1) : a;
                // Both sides are rounded before comparing because the decimals may differ:
                // 1851578.8 and 1851578.75 are different doubles, but near this size 24-bit
                // numbers lie 0.125 apart and both round to 1851578.75.
                EXPECT_TRUE(roundToReal(std::stod(digits)) == roundToReal(std::stod(b)))
                    << a << " against " << b;
            }
        }
        EXPECT_GE(rows, 12);
    }
}

} // namespace
} // namespace amort
