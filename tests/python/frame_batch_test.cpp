#include "python/FrameBatch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace amort {
namespace {

const Text today = "12-23-2026";

std::string linesOf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\n";
    }
    return bytes;
}

Frame frameOf(const std::vector<std::string>& lines, int threads = 2, FrameSetting setting = {}) {
    FrameBatch batch(threads, setting, today);
    batch.addBytes(linesOf(lines));
    return batch.nextFrame();
}

std::string errorOf(const LoanColumns& loans, std::size_t loan) {
    return loans.error[loan] < 0 ? "" : frameErrorTexts().at(loans.error[loan]);
}

std::string fieldOf(const LoanColumns& loans, std::size_t loan) {
    return loans.field[loan] < 0 ? "" : frameErrorFields().at(loans.field[loan]);
}

TEST(FrameBatch, ListsALoanIntoItsColumnsWithTheExactValues) {
    const Frame frame = frameOf({"100000\t.10\t30\t1\t2020"});
    ASSERT_EQ(frame.loans.loan.size(), 1U);
    EXPECT_EQ(frame.loans.amount[0], 100000.0);
    EXPECT_EQ(frame.loans.rate[0], static_cast<double>(0.1F));
    EXPECT_EQ(frame.loans.payment[0], static_cast<double>(877.57F));
    EXPECT_EQ(frame.loans.error[0], -1);
    const RowColumns& rows = frame.rows;
    ASSERT_EQ(rows.loan.size(), 360U);
    EXPECT_EQ(rows.interest[0], 833.3300170898438);
    EXPECT_EQ(rows.balance[1], 99911.15625); // the tie that goes to the even cent
    EXPECT_EQ(rows.balance[359], 0.0);
    for (std::size_t row = 0; row < 360; ++row) {
        ASSERT_EQ(rows.number[row], static_cast<int>(row) + 1);
        ASSERT_EQ(rows.month[row], static_cast<int>(row % 12) + 1);
        ASSERT_EQ(rows.year.values[row], 2020 + static_cast<int>(row / 12));
        ASSERT_FALSE(rows.year.missing[row]);
        ASSERT_EQ(rows.loan[row], 1);
    }
}

// Each error as the records name it, with its detail, and the rows of a loan that a fatal error
// ended stay beside the next loan's with no room between them.
TEST(FrameBatch, KeepsEveryErrorAndClosesTheRoomOfRowsNeverListed) {
    const Frame frame = frameOf({"1000\tx\t1\t1\t2020", "1000\t.1\t1\t13\t2020", "# a comment",
                                 "1000\t0\t1\t1\t2020", "1000\t.1", "1E36\t12\t10\t1\t2020",
                                 "1000\t.1\t1\tFEB\t2020"});
    const LoanColumns& loans = frame.loans;
    ASSERT_EQ(loans.loan.size(), 6U);
    EXPECT_EQ(std::vector<std::int64_t>(loans.loan.data(), loans.loan.data() + 6),
              (std::vector<std::int64_t>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(errorOf(loans, 0), "?Redo from start");
    EXPECT_EQ(fieldOf(loans, 0), "rate");
    EXPECT_EQ(errorOf(loans, 1), "invalid month");
    EXPECT_EQ(loans.beeps.values[1], 1);
    EXPECT_FALSE(loans.beeps.missing[1]);
    EXPECT_TRUE(loans.beeps.missing[0]);
    EXPECT_EQ(errorOf(loans, 2), "Division by zero");
    EXPECT_EQ(loans.step.values[2], 510);
    EXPECT_TRUE(std::isnan(loans.amount[0]));
    EXPECT_TRUE(std::isnan(loans.payment[2])); // no summary without a payment
    EXPECT_EQ(errorOf(loans, 3), "wrong number of fields");
    EXPECT_EQ(loans.fields.values[3], 2);
    EXPECT_EQ(errorOf(loans, 4), "Overflow");
    EXPECT_EQ(loans.step.values[4], 320);
    EXPECT_EQ(loans.amount[4], static_cast<double>(1E36F)); // its summary came before its rows
    EXPECT_EQ(errorOf(loans, 5), "");
    const RowColumns& rows = frame.rows;
    ASSERT_EQ(rows.loan.size(), 13U);
    EXPECT_EQ(rows.loan[0], 6);
    EXPECT_EQ(rows.number[0], 1);
    EXPECT_EQ(rows.loan[1], 7);
    EXPECT_EQ(rows.month[1], 2);
    EXPECT_EQ(rows.number[12], 12);
}

std::vector<std::int64_t> loansOf(const Frame& frame) {
    return {frame.loans.loan.data(), frame.loans.loan.data() + frame.loans.loan.size()};
}

// Loans of 12, 12, 24, no, 36 and 12 rows, 30 rows a frame: a frame ends before the loan that
// would take it past them, and a longer loan is a frame of its own.
TEST(FrameBatch, AFrameTakesTheLoansThatFitAndAlwaysOne) {
    FrameBatch batch(3, {.firstNumber = 10, .rowsPerFrame = 30}, today);
    batch.addBytes(linesOf({"1000\t.1\t1\t1", "1000\t.1\t1\t1", "1000\t.1\t2\t1", "x"}));
    EXPECT_EQ(batch.pendingLoans(), 4U);
    EXPECT_EQ(batch.endedFrames(), 1U); // the third loan has begun the second
    EXPECT_EQ(loansOf(batch.nextFrame()), (std::vector<std::int64_t>{10, 11}));
    batch.addBytes(linesOf({"1000\t.1\t3\t1", "1000\t.1\t1\t1"}));
    EXPECT_EQ(batch.endedFrames(), 2U);
    EXPECT_EQ(loansOf(batch.nextFrame()), (std::vector<std::int64_t>{12, 13}));
    const Frame longer = batch.nextFrame();
    EXPECT_EQ(loansOf(longer), (std::vector<std::int64_t>{14}));
    EXPECT_EQ(longer.rows.loan.size(), 36U);
    EXPECT_EQ(batch.pendingLoans(), 1U);
    EXPECT_EQ(loansOf(batch.nextFrame()), (std::vector<std::int64_t>{15})); // the end
    EXPECT_EQ(batch.pendingLoans(), 0U);
    EXPECT_EQ(batch.nextFrame().loans.loan.size(), 0U);
}

TEST(FrameBatch, AFrameTakesNoMoreLoansThanRows) {
    FrameBatch batch(2, {.rowsPerFrame = 2}, today);
    batch.addBytes(linesOf({"x", "x", "x"}));
    EXPECT_EQ(loansOf(batch.nextFrame()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(loansOf(batch.nextFrame()), (std::vector<std::int64_t>{3}));
}

// A loan that a fatal error ended in one piece, its room closed once the next piece's loans
// already have their places.
TEST(FrameBatch, ClosesTheRoomOfAFatalErrorAcrossPieces) {
    FrameBatch batch(2, {}, today);
    batch.addBytes(linesOf({"1000\t.1\t1\t1", "1E36\t12\t10\t1\t2020"}));
    batch.addBytes(linesOf({"2000\t.1\t1\t1"}));
    batch.addBytes(linesOf({"3000\t.1\t1\t1"}));
    const Frame frame = batch.nextFrame();
    ASSERT_EQ(frame.rows.loan.size(), 37U); // 12, 1 before the error, 12, 12
    EXPECT_EQ(frame.rows.loan[12], 2);
    EXPECT_EQ(frame.rows.loan[13], 3);
    EXPECT_EQ(frame.rows.number[13], 1);
    EXPECT_EQ(frame.rows.loan[25], 4);
    EXPECT_EQ(frame.rows.balance[36], 0.0);
}

TEST(FrameBatch, KeepsTheTextsThatAreNotTheValueWrittenPlainly) {
    const Frame frame = frameOf({"5000000\t.1\t1\t1\t2020", "1000\t.1\t2\t1\t1.5E3"}, 2,
                                {.withIds = false, .shown = true});
    const ShownTexts& shown = frame.rows.shown;
    const SparseTexts& balances = shown.figures[static_cast<std::size_t>(RowFigure::balance)];
    ASSERT_FALSE(balances.empty());
    EXPECT_EQ(balances[0], (std::pair<std::size_t, std::string>{0, "%4602089.00"}));
    EXPECT_TRUE(shown.figures[static_cast<std::size_t>(RowFigure::interest)].empty());
    EXPECT_TRUE(shown.figures[static_cast<std::size_t>(RowFigure::number)].empty());
    // The year answer 1.5E3 shows as its last four characters until the year changes.
    ASSERT_EQ(shown.years.size(), 12U);
    EXPECT_EQ(shown.years[0], (std::pair<std::size_t, std::string>{12, ".5E3"}));
    EXPECT_TRUE(frame.rows.year.missing[12]);
    EXPECT_EQ(frame.rows.year.values[24], 501);
}

// The pieces are one stream: numbers go on, a line end split between pieces is one, and a byte
// order mark counts only at the very start.
TEST(FrameBatch, ReadsItsPiecesAsOneFile) {
    FrameBatch batch(2, {}, today);
    batch.addBytes(std::string(byteOrderMark) + "1000\t.1\t1\t1\r");
    batch.addBytes("\n# a comment\n\n2000\t.1\t1\t1\n");
    batch.addBytes(std::string(byteOrderMark) + "3000\t.1\t1\t1\r4000\t.1\t1\t1\n");
    const Frame frame = batch.nextFrame();
    ASSERT_EQ(frame.loans.loan.size(), 4U);
    EXPECT_EQ(std::vector<std::int64_t>(frame.loans.loan.data(), frame.loans.loan.data() + 4),
              (std::vector<std::int64_t>{1, 4, 5, 6}));
    EXPECT_EQ(frame.loans.amount[1], 2000.0);
    EXPECT_EQ(errorOf(frame.loans, 2), "?Redo from start"); // the mark is part of its answer
    EXPECT_EQ(frame.loans.amount[3], 4000.0);
}

TEST(FrameBatch, GivesTheSameIdTheSameCode) {
    const Frame frame = frameOf({"a\t1000\t.1\t1\t1", "b\t1000\t.1\t1\t1", "a\tx"}, 2,
                                {.withIds = true, .shown = false});
    EXPECT_EQ(frame.loans.idTexts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(frame.loans.id[2], 0);
    EXPECT_EQ(frame.rows.id[12], 1);
}

template <class T> std::vector<T> valuesOf(const FrameColumn<T>& column) {
    return {column.data(), column.data() + column.size()};
}

TEST(FrameBatch, SeveralThreadsFillTheColumnsOfOne) {
    std::vector<std::string> lines;
    lines.reserve(300);
    for (int i = 0; i < 300; ++i) {
        lines.push_back(std::to_string(1000 + 997 * i) + "\t." + std::to_string(i % 19) + "\t" +
                        std::to_string(i % 31) + "\t" + std::to_string(i % 14) +
                        (i % 5 == 0 ? "" : "\t1999"));
    }
    const FrameSetting setting{.withIds = false, .shown = true};
    const Frame one = frameOf(lines, 1, setting);
    const Frame several = frameOf(lines, 7, setting);
    EXPECT_GT(one.rows.loan.size(), 10000U);
    EXPECT_EQ(valuesOf(several.rows.loan), valuesOf(one.rows.loan));
    EXPECT_EQ(valuesOf(several.rows.balance), valuesOf(one.rows.balance));
    EXPECT_EQ(valuesOf(several.rows.totalInterest), valuesOf(one.rows.totalInterest));
    EXPECT_EQ(several.rows.shown.figures, one.rows.shown.figures);
    EXPECT_EQ(valuesOf(several.loans.error), valuesOf(one.loans.error));
}

} // namespace
} // namespace amort
