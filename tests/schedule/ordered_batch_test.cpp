#include "schedule/OrderedBatch.h"
#include "support/case_names.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace amort {
namespace {

using namespace std::chrono_literals;

std::string numberedLines(int count) {
    std::string lines;
    for (int line = 1; line <= count; ++line) {
        lines += std::to_string(line) + "\n";
    }
    return lines;
}

// Waits up to ten seconds for `condition`; whether it came true.
template <typename Condition> bool eventually(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

BatchSetting oneLineChunks(int threads, std::size_t chunksPerThread) {
    BatchSetting setting;
    setting.threads = threads;
    setting.chunksPerThread = chunksPerThread;
    setting.linesPerChunk = 1;
    return setting;
}

// The first line finishes last: the lines after it are done and held, no more of them than the
// window has room for, and the output is still in input order.
TEST(OrderedBatch, LaterLinesFinishingFirstWaitInTheBoundedWindow) {
    StringSource input(numberedLines(200));
    LineReader reader(input, BatchSyntax::tabs, 64);
    StringSink output;
    const BatchSetting setting = oneLineChunks(4, 2); // a window of 8 lines
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    int startedWhileFirstWaited = 0;
    const auto work = [&](const BatchLine& line, RecordBuffer& out) {
        ++started;
        if (line.info.number == 1) {
            EXPECT_TRUE(eventually([&] { return finished.load() == 7; }));
            std::this_thread::sleep_for(50ms); // room for a line beyond the window to start
            startedWhileFirstWaited = started.load();
        }
        out.text += std::string(line.text) + "\n";
        out.rowDone();
        ++finished;
        return false;
    };
    const BatchResult result = runOrdered(reader, output, setting, work);
    EXPECT_EQ(startedWhileFirstWaited, 8);
    EXPECT_EQ(output.text, numberedLines(200));
    EXPECT_EQ(result.threadsStarted, 4);
    EXPECT_FALSE(result.anyFailed);
}

// Records the pieces the batch writes.
class PieceSink : public ByteSink {
public:
    void write(std::string_view bytes) override {
        const std::lock_guard lock(mutex_);
        if (!bytes.empty()) {
            pieces.emplace_back(bytes);
        }
    }
    std::string joined() const {
        std::string text;
        for (const std::string& piece : pieces) {
            text += piece;
        }
        return text;
    }
    std::vector<std::string> pieces;

private:
    std::mutex mutex_;
};

// A record longer than the stream limit goes out in pieces as its rows come, in its turn; the
// buffer never holds much more than the limit.
TEST(OrderedBatch, LongRecordsAreStreamedInTheirTurn) {
    StringSource input(numberedLines(40));
    LineReader reader(input, BatchSyntax::tabs, 64);
    PieceSink output;
    BatchSetting setting = oneLineChunks(4, 2);
    setting.streamAbove = 1000;
    std::atomic<std::size_t> mostHeld{0};
    std::string expected;
    for (int line = 1; line <= 40; ++line) {
        for (int row = 0; row < (line % 5 == 0 ? 50 : 1); ++row) {
            expected += std::to_string(line) + ":" + std::string(98, 'x') + "\n";
        }
    }
    const auto work = [&](const BatchLine& line, RecordBuffer& out) {
        const bool longOne = line.info.number % 5 == 0;
        for (int row = 0; row < (longOne ? 50 : 1); ++row) {
            out.text += std::string(line.text) + ":" + std::string(98, 'x') + "\n";
            mostHeld = std::max(mostHeld.load(), out.text.size());
            out.rowDone();
        }
        return line.info.number == 7;
    };
    const BatchResult result = runOrdered(reader, output, setting, work);
    EXPECT_EQ(output.joined(), expected);
    EXPECT_GT(output.pieces.size(), 40U);
    EXPECT_LE(mostHeld.load(), 1100U);
    EXPECT_TRUE(result.anyFailed);
}

// A long record went out in pieces, and its chunk went on with the next line when the batch
// failed: the long record's last piece still goes out, so that the output ends on a whole record.
// The failure is the next line's own (out of memory there) or another thread's.
struct FailureAfterAStreamedRecord {
    const char* name;
    int threads;
};

void PrintTo(const FailureAfterAStreamedRecord& sample, std::ostream* out) {
    *out << sample.name;
}

class FailuresAfterAStreamedRecord : public ::testing::TestWithParam<FailureAfterAStreamedRecord> {
};

TEST_P(FailuresAfterAStreamedRecord, EndTheOutputOnTheWholeRecord) {
    StringSource input(numberedLines(4));
    LineReader reader(input, BatchSyntax::tabs, 64);
    PieceSink output;
    BatchSetting setting;
    setting.threads = GetParam().threads;
    setting.linesPerChunk = 2;
    setting.streamAbove = 1000;
    const std::string row(99, 'x');
    // Ten rows a piece: the record's last five rows are a piece of their own.
    constexpr int longRows = 55;
    std::string longRecord;
    for (int count = 0; count < longRows; ++count) {
        longRecord += "1:" + row + "\n";
    }
    std::atomic<bool> longRecordDone{false};
    std::atomic<bool> failed{false};
    const auto work = [&](const BatchLine& line, RecordBuffer& out) {
        const long number = line.info.number;
        if (number == 1) {
            for (int count = 0; count < longRows; ++count) {
                out.text += "1:" + row + "\n";
                out.rowDone();
            }
            longRecordDone = true;
        } else if (number == 3 || (number == 2 && GetParam().threads == 1)) {
            EXPECT_TRUE(eventually([&] { return longRecordDone.load(); }));
            failed = true;
            throw std::bad_alloc();
        } else if (number == 2) {
            // Rows until the other thread's failure stops this line.
            EXPECT_TRUE(eventually([&] { return failed.load(); }));
            for (int count = 0; count < 10000; ++count) {
                out.text += "2\n";
                out.rowDone();
                std::this_thread::sleep_for(1ms);
            }
        }
        return false;
    };
    EXPECT_THROW(runOrdered(reader, output, setting, work), std::bad_alloc);
    EXPECT_GT(output.pieces.size(), 1U);
    EXPECT_EQ(output.joined(), longRecord);
}

INSTANTIATE_TEST_SUITE_P(, FailuresAfterAStreamedRecord,
                         ::testing::Values(FailureAfterAStreamedRecord{"OfTheNextLine", 1},
                                           FailureAfterAStreamedRecord{"OfAnotherThread", 2}),
                         test::NamedBy<&FailureAfterAStreamedRecord::name>{});

class FailingSink : public ByteSink {
public:
    void write(std::string_view /*bytes*/) override { throw OutputFailure{"cannot write"}; }
};

TEST(OrderedBatch, AnOutputFailureStopsEveryThread) {
    StringSource input(numberedLines(100000));
    LineReader reader(input, BatchSyntax::tabs, 64);
    FailingSink output;
    std::atomic<int> worked{0};
    const auto work = [&](const BatchLine& line, RecordBuffer& out) {
        ++worked;
        out.text += line.text;
        out.rowDone();
        return false;
    };
    EXPECT_THROW(runOrdered(reader, output, oneLineChunks(4, 4), work), OutputFailure);
    EXPECT_LT(worked.load(), 1000);
}

TEST(OrderedBatch, AnExceptionOfTheWorkIsThrownToTheCaller) {
    StringSource input(numberedLines(1000));
    LineReader reader(input, BatchSyntax::tabs, 64);
    StringSink output;
    const auto work = [&](const BatchLine& line, RecordBuffer& out) {
        if (line.info.number == 500) {
            throw std::bad_alloc();
        }
        out.text += line.text;
        return false;
    };
    EXPECT_THROW(runOrdered(reader, output, oneLineChunks(3, 4), work), std::bad_alloc);
}

} // namespace
} // namespace amort
