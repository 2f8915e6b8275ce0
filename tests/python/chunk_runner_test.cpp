/*
 * Puts chunks of numbered items through a ChunkRunner: start() hands over a count and a function,
 * wait() blocks until the chunk is done and throws if an item threw. One runner serves several
 * chunks, each waited for before the next start. The items run on several threads, so they count
 * in atomics or write to places of their own. The last test uses real loans and compares six
 * threads with one.
 */
#include "python/ChunkRunner.h"
#include "python/LoanRecord.h"
#include "schedule/BatchInput.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace amort {
namespace {

TEST(ChunkRunner, DoesEveryItemOfEveryChunkOnce) {
    ChunkRunner runner(4);
    std::vector<std::atomic<int>> done(1000);
    for (const std::size_t count :
         {std::size_t{1000}, std::size_t{0}, std::size_t{3}, std::size_t{999}}) {
        runner.start(count, [&](std::size_t item) { done[item].fetch_add(1); });
        runner.wait();
    }
    for (std::size_t item = 0; item < done.size(); ++item) {
        // The counts add up over the four chunks: items 0 to 2 are in those of 1000, 3 and 999 (3
        // times), items 3 to 998 in two, item 999 in the first alone.
        const int expected = 1 + (item < 3 ? 1 : 0) + (item < 999 ? 1 : 0);
        EXPECT_EQ(done[item].load(), expected) << item;
    }
}

TEST(ChunkRunner, ReportsAFailureAndStillDoesTheOtherItems) {
    ChunkRunner runner(3);
    std::atomic<int> done{0};
    runner.start(100, [&](std::size_t item) {
        if (item == 17) {
            throw std::runtime_error("item 17");
        }
        done.fetch_add(1);
    });
    EXPECT_THROW(runner.wait(), std::runtime_error);
    EXPECT_EQ(done.load(), 99);
    // The same runner must work on after a failure, and the second wait() must not report the old
    // one: 99 + 5 = 104.
    runner.start(5, [&](std::size_t) { done.fetch_add(1); });
    EXPECT_NO_THROW(runner.wait());
    EXPECT_EQ(done.load(), 104);
}

TEST(ChunkRunner, EndsWithAChunkNobodyWaitedFor) {
    // Declared outside the block, since the runner's end has to finish the 50 items and they still
    // count here.
    std::atomic<int> done{0};
    {
        ChunkRunner runner(2);
        runner.start(50, [&](std::size_t) { done.fetch_add(1); });
    }
    EXPECT_EQ(done.load(), 50);
}

// The batch as the module runs it: the records of many loans computed on several threads are
// those of one thread, loan for loan.
TEST(ChunkRunner, LoansOnSeveralThreadsAreTheLoansOfOne) {
    const Text today = "12-23-2026";
    std::vector<std::string> lines;
    lines.reserve(200);
    for (int i = 0; i < 200; ++i) {
        lines.push_back(std::to_string(1000 + 997 * i) + "\t." + std::to_string(i % 19) + "\t" +
                        std::to_string(1 + i % 30) + "\t" + std::to_string(i % 14) +
                        (i % 5 == 0 ? "" : "\t1999"));
    }
    const auto recordsOn = [&](int threads) {
        std::vector<LoanRecord> records(lines.size());
        ChunkRunner runner(threads);
        runner.start(lines.size(), [&](std::size_t item) {
            const LineInfo info{static_cast<long>(item) + 1, false};
            // Each item writes its own element of a vector already at full size, so the threads
            // need no lock and the order they finish in doesn't show.
            records[item] = makeLoanRecord(loanOfLine(lines[item], info, tabLayout(false), today));
        });
        runner.wait();
        return records;
    };
    const std::vector<LoanRecord> one = recordsOn(1);
    const std::vector<LoanRecord> several = recordsOn(6);
    std::size_t rows = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(several[i].number, static_cast<long>(i) + 1);
        ASSERT_EQ(several[i].rows.size(), one[i].rows.size()) << lines[i];
        for (std::size_t r = 0; r < one[i].rows.size(); ++r) {
            EXPECT_EQ(several[i].rows[r].texts, one[i].rows[r].texts);
            EXPECT_EQ(several[i].rows[r].values, one[i].rows[r].values);
        }
        EXPECT_EQ(several[i].error.has_value(), one[i].error.has_value());
        rows += one[i].rows.size();
    }
    // Keeps the comparison from passing on loans that hardly list a row.
    EXPECT_GT(rows, 1000U);
}

} // namespace
} // namespace amort
