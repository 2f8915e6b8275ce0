/*
 * Prints to real files, FIFOs and /dev/full, and checks the status, the fault reason and the bytes
 * that arrive. Simple cases go through printThrough, which opens a port from a setting and drives
 * it through a PrinterChannel. The far-end cases build a FilePrinterPort themselves: prepare sets
 * up the path, sendUntilRefused pushes bytes until one is refused, and the test compares the bytes
 * taken with those found at the other end. The remaining tests interrupt a waiting port or look at
 * its state around the first byte. Reader and port share one thread, so the reader's end must
 * never block.
 */
#include "console/printer/PrinterChannel.h"
#include "console/printers/FilePrinterPort.h"
#include "console/printers/PrinterChoice.h"
#include "numeric/Fault.h"
#include "support/case_names.h"
#include "support/printer_test_support.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amort {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The expected reasons spell this out as "0.2 seconds", so the two must change together.
constexpr milliseconds shortTimeout{200};
// 1,048,576 bytes, far above the 65,536 a Linux FIFO holds by default, so a sender with a stalled
// reader runs out of room before it runs out of bytes.
constexpr std::size_t moreThanAFifoHolds = 1 << 20;

class FilePrinterPortTest : public testing::Test {
protected:
    // Prints `text` through the port the setting chooses; the fault it ended with, if any.
    static std::optional<FaultKind> printThrough(const std::string& setting, const Text& text) {
        // Declared before the channel, which holds only a raw pointer to it, so the port is
        // destroyed last. It is null for the setting "none".
        const auto port = openPrinterPort(printingTo(setting));
        PrinterChannel printer(port.get());
        return test::faultOf([&] {
            printer.writeText(text);
            printer.finishJob();
        });
    }

    ScratchFolder folder_;
};

// The expected contents have a line feed after the carriage return that the text itself lacks. The
// second call opens a new port on the same file, which shows that earlier contents are kept across
// ports.
TEST_F(FilePrinterPortTest, AppendsEveryByteAsSent) {
    const fs::path file = folder_ / "out.txt";
    std::ofstream(file) << "before\n";
    EXPECT_EQ(printThrough(file.string(), Text("\x1bO\r\f\xb3")), std::nullopt);
    EXPECT_EQ(printThrough(file.string(), "more"), std::nullopt);
    EXPECT_EQ(fileContents(file), "before\n\x1bO\r\n\f\xb3more");
}

// Opening a port must not touch the disk; the file may appear only with the first byte.
TEST_F(FilePrinterPortTest, NothingPrintedLeavesNoFile) {
    const fs::path file = folder_ / "never.txt";
    const auto port = openPrinterPort(printingTo(file));
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(fs::exists(file));
}

// Where the bytes go, and what the far end does with them.
enum class FarEnd {
    deviceFull,   // /dev/full
    missingDir,   // a file in a folder that is not there
    aFolder,      // the path is a folder
    fifoNoReader, // a FIFO that nobody opens
    readerGone,   // a FIFO whose reader reads a little, then closes it
    readerStalls, // a FIFO whose reader never reads
    sizeLimit,    // a file under a file size limit of a few bytes
};

struct FarEndCase {
    const char* name;
    FarEnd farEnd;
    PortStatus status;
    const char* reason; // after the path and ": "
};

void PrintTo(const FarEndCase& farEndCase, std::ostream* out) {
    *out << farEndCase.name;
}

// testing::Test comes in through FilePrinterPortTest, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class FilePortFarEnd : public FilePrinterPortTest, public testing::WithParamInterface<FarEndCase> {
protected:
    static constexpr std::size_t takenBeforeTheReaderGoes = 100;
    // Ten bytes fit and the eleventh is refused.
    static constexpr rlim_t sizeLimit = 10;

    fs::path prepare(FarEnd farEnd) {
        fs::path fifo = folder_ / "fifo";
        switch (farEnd) {
        case FarEnd::deviceFull:
            return "/dev/full";
        case FarEnd::missingDir:
            return folder_ / "missing" / "out.txt";
        case FarEnd::aFolder:
            return folder_.path();
        case FarEnd::sizeLimit:
            return folder_ / "limited.txt";
        case FarEnd::fifoNoReader:
        case FarEnd::readerGone:
        case FarEnd::readerStalls:
            // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function
            // that returns a value.
            EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            if (farEnd != FarEnd::fifoNoReader) {
                // The reader has to be there before the port opens the FIFO. O_NONBLOCK lets this
                // open return with no writer yet; a blocking one would hang the test, since the
                // writer comes later in the same thread.
                reader_.reset(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            }
            return fifo;
        }
        return {};
    }

    // Sends until the port refuses a byte; a reader meant to go goes after it took a little.
    SentUntilRefused sendUntilRefused(FilePrinterPort& port, FarEnd farEnd) {
        // Qualified, because the member of the same name hides the free function.
        return amort::sendUntilRefused(port, moreThanAFifoHolds, [&](const std::string& taken) {
            if (farEnd == FarEnd::readerGone && taken.size() == takenBeforeTheReaderGoes) {
                // Drained before closing: unread bytes in a FIFO are lost once both ends are
                // closed, and the test compares these with what the port took.
                readerTook_ = drainReader();
                reader_.reset();
            }
        });
    }

    std::string drainReader() {
        std::string got;
        std::array<char, 4096> buffer{};
        ssize_t count = 0;
        // Ends on 0, when no writer is left, or on -1, which a non-blocking read gives for an
        // empty FIFO whose writer is still open.
        while ((count = ::read(reader_.get(), buffer.data(), buffer.size())) > 0) {
            got.append(buffer.data(), static_cast<std::size_t>(count));
        }
        return got;
    }

    FileDescriptor reader_;
    std::string readerTook_;
};

TEST_P(FilePortFarEnd, EndsInItsStatusWithTheReasonAndKeepsWhatWasTaken) {
    const FarEndCase& farEndCase = GetParam();
    const fs::path path = prepare(farEndCase.farEnd);
    FilePrinterPort port(path.string(), shortTimeout);
    const auto started = Clock::now();
    SentUntilRefused sent;
    {
        // Kept to this block so that the limit object is gone before the checks. A file size limit
        // counts for the whole process, not just for the port's file.
        std::optional<FileSizeLimit> limit;
        if (farEndCase.farEnd == FarEnd::sizeLimit) {
            limit.emplace(sizeLimit);
        }
        sent = sendUntilRefused(port, farEndCase.farEnd);
    }
    const std::string& taken = sent.taken;
    const auto took = Clock::now() - started;
    EXPECT_EQ(sent.status, farEndCase.status);
    // The path in front tells the user which printer file the system's message is about.
    EXPECT_EQ(port.faultReason(), path.string() + ": " + farEndCase.reason);
    EXPECT_LT(took, std::chrono::seconds(5)) << "a wait overran its time-out";
    switch (farEndCase.farEnd) {
    case FarEnd::fifoNoReader:
        // A lower bound too: a port that gave up at the first failed open would also report no
        // reader, but too early.
        EXPECT_GE(took, shortTimeout);
        EXPECT_EQ(port.printoutFile(), "");
        break;
    case FarEnd::readerGone:
        // Equality means that each byte reported as taken had already reached the FIFO when the
        // reader left, and that none was reported as taken afterwards.
        EXPECT_EQ(readerTook_, taken);
        break;
    case FarEnd::readerStalls:
        EXPECT_GE(taken.size(), 4096U);
        // The port is still open here, so the read ends on an empty FIFO and not on a closed one.
        EXPECT_EQ(drainReader(), taken) << "bytes taken before the stall are lost";
        break;
    case FarEnd::sizeLimit:
        EXPECT_EQ(taken.size(), sizeLimit);
        EXPECT_EQ(fileContents(path), taken);
        break;
    default:
        // A full device, a missing folder and a folder as path refuse the very first byte.
        EXPECT_EQ(taken, "");
    }
}

// Running out of room, on the device or under the size limit, counts as outOfPaper; waiting in
// vain is timedOut; the rest is failed.
INSTANTIATE_TEST_SUITE_P(
    FarEnds, FilePortFarEnd,
    testing::Values(
        FarEndCase{"DeviceFull", FarEnd::deviceFull, PortStatus::outOfPaper,
                   "No space left on device"},
        FarEndCase{"MissingFolder", FarEnd::missingDir, PortStatus::failed,
                   "No such file or directory"},
        FarEndCase{"AFolder", FarEnd::aFolder, PortStatus::failed, "Is a directory"},
        FarEndCase{"FifoWithoutReader", FarEnd::fifoNoReader, PortStatus::timedOut,
                   "no reader came within 0.2 seconds"},
        FarEndCase{"ReaderGone", FarEnd::readerGone, PortStatus::failed, "the reader went away"},
        FarEndCase{"ReaderStalls", FarEnd::readerStalls, PortStatus::timedOut,
                   "took no data for 0.2 seconds"},
        FarEndCase{"FileSizeLimit", FarEnd::sizeLimit, PortStatus::outOfPaper, "File too large"}),
    test::NamedBy<&FarEndCase::name>{});

// A SIGTERM or the break key while the port waits for a stalled reader ends the run at once, long
// before the time-out.
TEST_F(FilePrinterPortTest, EndRequestsEndTheWaitAtOnce) {
    for (const auto kind : {CuedInterruptions::Kind::end, CuedInterruptions::Kind::breakKey}) {
        SCOPED_TRACE(kind == CuedInterruptions::Kind::end ? "end" : "break");
        // The kind's number gives each round its own path, as mkfifo fails on a name that exists.
        const fs::path fifo = folder_ / ("stalled-" + std::to_string(static_cast<int>(kind)));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        CuedInterruptions interruptions;
        // Thirty seconds against the five allowed below: a port that merely waited out its
        // time-out would fail the test.
        FilePrinterPort port(fifo.string(), std::chrono::seconds(30), &interruptions);
        interruptions.arriveAfter(milliseconds(100), kind);
        const auto started = Clock::now();
        // The results of send are ignored, since the wait should end in an exception. If none
        // comes, the loop still stops after its fixed count and EXPECT_THROW reports it.
        const auto fillTheFifo = [&] {
            for (std::size_t sent = 0; sent < moreThanAFifoHolds; ++sent) {
                port.send('x');
            }
        };
        // EXPECT_THROW needs the exception type at compile time, hence a branch for each kind.
        if (kind == CuedInterruptions::Kind::end) {
            EXPECT_THROW(fillTheFifo(), EndRequested);
        } else {
            EXPECT_THROW(fillTheFifo(), BreakRequested);
        }
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    }
}

// Nobody opens the FIFO: the open is retried until the time-out, and the run's end still gets in.
TEST_F(FilePrinterPortTest, EndRequestEndsTheWaitForAReader) {
    const fs::path fifo = folder_ / "unread";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CuedInterruptions interruptions;
    FilePrinterPort port(fifo.string(), std::chrono::seconds(30), &interruptions);
    interruptions.arriveAfter(milliseconds(100), CuedInterruptions::Kind::end);
    const auto started = Clock::now();
    // With no reader, a single byte is enough to start the wait.
    EXPECT_THROW(port.send('x'), EndRequested);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

// The name stays empty until a byte is taken, so a caller can't be pointed to a file that was
// never written.
TEST_F(FilePrinterPortTest, APrintoutFileIsNamedOnceWritten) {
    const fs::path file = folder_ / "out.txt";
    FilePrinterPort port(file.string());
    EXPECT_EQ(port.printoutFile(), "");
    EXPECT_EQ(port.send('A'), PortStatus::taken);
    EXPECT_EQ(port.printoutFile(), file.string());
    EXPECT_EQ(port.faultReason(), "");
}

// The channel accepts a null port when built; the fault appears only on printing, inside the call
// that faultOf watches.
TEST_F(FilePrinterPortTest, NoneIsNoPortAndUnavailableAtTheFirstByte) {
    EXPECT_EQ(openPrinterPort(printingTo("none")), nullptr);
    EXPECT_EQ(printThrough("none", "A"), FaultKind::deviceUnavailable);
}

} // namespace
} // namespace amort
