#include "python/FedBatch.h"
#include "support/case_names.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace amort {
namespace {

using namespace std::chrono_literals;

const Text today = "12-23-2026";

// Lines of every outcome: loans, refused answers, invalid months, fatal errors, field counts,
// blank and comment lines, a byte order mark first.
std::string mixedLines(int count) {
    std::string lines = std::string(byteOrderMark);
    for (int i = 0; i < count; ++i) {
        lines += std::to_string(1000 + 997 * i) + "\t." + std::to_string(i % 19) + "\t" +
                 std::to_string(1 + i % 30) + "\t" + std::to_string(i % 14) +
                 (i % 5 == 0 ? "" : "\t1999") + (i % 7 == 0 ? "\textra" : "") +
                 (i % 11 == 0 ? "\r\n\n# a comment\n" : "\n");
    }
    return lines;
}

// What the caller of a fed batch does: feeds `input` in pieces of `piece` bytes as the batch
// wants them and takes what comes, until the batch has ended.
struct Taken {
    std::string text;
    std::vector<LoanRecord> loans;
};

Taken drive(FedBatch& batch, std::string_view input, std::size_t piece) {
    BatchExchange& exchange = batch.exchange();
    Taken taken;
    for (;;) {
        switch (exchange.await(100ms)) {
        case BatchExchange::Turn::none:
            continue;
        case BatchExchange::Turn::take: {
            taken.text += exchange.takeText();
            for (LoanRecord& loan : exchange.takeLoans()) {
                taken.loans.push_back(std::move(loan));
            }
            continue;
        }
        case BatchExchange::Turn::feed:
            exchange.feed(input.substr(0, piece));
            input.remove_prefix(std::min(piece, input.size()));
            if (input.empty()) {
                exchange.endInput();
            }
            continue;
        case BatchExchange::Turn::finished:
            if (exchange.failure()) {
                std::rethrow_exception(exchange.failure());
            }
            return taken;
        }
    }
}

// The command line's JSON records of the same lines.
std::string programRecords(const std::string& lines, bool withIds) {
    StringSource input(lines);
    const BatchLayout layout = tabLayout(withIds);
    LineReader reader(input, BatchSyntax::tabs, layout.longestLine());
    StringSink output;
    WriterSetting setting;
    setting.batch = true;
    setting.withIds = withIds;
    const std::unique_ptr<ScheduleWriter> json = makeJsonWriter(setting);
    BatchSetting batch;
    runOrdered(reader, output, batch, [&](const BatchLine& line, RecordBuffer& out) {
        LoanOutcome outcome = loanOfLine(line.text, line.info, layout, today);
        json->writeLoan(outcome, out);
        return false;
    });
    return output.text;
}

struct FedCase {
    std::string_view name;
    int threads;
    std::size_t piece; // bytes fed at a time
};

void PrintTo(const FedCase& fed, std::ostream* out) {
    *out << fed.threads << " threads, pieces of " << fed.piece << " bytes";
}

class FedBatchLines : public testing::TestWithParam<FedCase> {};

// Fed in pieces that cut lines, byte order mark and line ends anywhere, on one thread or many,
// the records are the command line's, byte for byte.
TEST_P(FedBatchLines, GiveTheProgramsRecords) {
    const std::string lines = mixedLines(600);
    FedBatch batch({GetParam().threads, FedBatch::Records::json, false, 1}, today);
    EXPECT_EQ(drive(batch, lines, GetParam().piece).text, programRecords(lines, false));
}

INSTANTIATE_TEST_SUITE_P(Pieces, FedBatchLines,
                         testing::Values(FedCase{"oneThreadByteByByte", 1, 1},
                                         FedCase{"oneThreadInPieces", 1, 7000},
                                         FedCase{"sixThreadsTwoBytesAtATime", 6, 2},
                                         FedCase{"sixThreadsAllAtOnce", 6, 1 << 20}),
                         test::NamedBy<&FedCase::name>{});

TEST(FedBatch, NumbersTheLinesFromTheFirstNumber) {
    FedBatch batch({2, FedBatch::Records::json, true, 41}, today);
    const std::string text =
        drive(batch, std::string(byteOrderMark) + "a\t1000\t.1\t1\t1\n\nb\tx\n", 100).text;
    EXPECT_EQ(text.substr(0, 21), "{\"loan\":41,\"id\":\"a\",\"");
    EXPECT_NE(text.find("{\"loan\":43,\"id\":\"b\",\"error\":\"wrong number of fields\""),
              std::string::npos)
        << text;
}

// Answers as quoted CSV fields read back as themselves, whatever they hold.
TEST(FedBatch, AnswersGiveTheLoansOfTheirAnswers) {
    const std::vector<LoanAnswers> answers = {
        {"1000", ".1", "1", "1", "1990", {}},
        {"1\"000", ".1", "1", "1", "", {}},
        {"1000", ".1", "1", "JAN\nX", "", {}},
        {"1,000", ".1", "1", "1", "", {}},
        {"1000", "0", "1", "1", "2020", {}},
        {"1000", ".1", "1", "13", "2020", {}},
        {std::string(300, '9'), ".1", "1", "1", "", {}},
        {std::string(3000, '9'), ".1", "1", "1", "", {}},
        {"", "", "", "", "", {}},
    };
    std::string lines;
    for (const LoanAnswers& loan : answers) {
        std::string line;
        for (const std::string* answer :
             {&loan.amount, &loan.rate, &loan.term, &loan.month, &loan.year}) {
            line += (line.empty() ? "\"" : ",\"");
            for (const char code : *answer) {
                line += code == '"' ? "\"\"" : std::string(1, code);
            }
            line += '"';
        }
        lines += line + "\n";
    }
    FedBatch batch({3, FedBatch::Records::loans, false, 1}, today);
    const std::vector<LoanRecord> loans = drive(batch, lines, 50).loans;
    ASSERT_EQ(loans.size(), answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const LoanRecord expected = makeLoanRecord(computeLoan(answers[i], today));
        EXPECT_EQ(loans[i].number, static_cast<long>(i) + 1);
        EXPECT_EQ(loans[i].rows.size(), expected.rows.size()) << i;
        EXPECT_EQ(loans[i].error.has_value(), expected.error.has_value()) << i;
        if (loans[i].error && expected.error) {
            EXPECT_EQ(loans[i].error->description, expected.error->description) << i;
        }
    }
}

// A caller that goes away in the middle of long loans: the threads stop within a row, not at
// the end of the loans (the test harness's time limit catches a hang).
TEST(FedBatch, EndsAtOnceWhenTheCallerGoes) {
    for (const FedBatch::Records records : {FedBatch::Records::json, FedBatch::Records::loans}) {
        const std::string line = records == FedBatch::Records::json
                                     ? "1000000\t.00001\t100000\t1\t1990\n"
                                     : "\"1000000\",\".00001\",\"100000\",\"1\",\"1990\"\n";
        FedBatch batch({4, records, false, 1}, today);
        std::string lines;
        for (int i = 0; i < 400; ++i) {
            lines += line;
        }
        batch.exchange().feed(lines);
        batch.exchange().endInput();
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace
} // namespace amort
