// The print spooler's port over its thin calls (Windows' winspool in the program, a spooler in
// memory here): one job per printed loan, the time limits, cancelled jobs and their messages.
#include "break_key.h"
#include "console/printing/PrintoutReport.h"
#include "console/printing/QueuePrinterPort.h"
#include "fake_print_queues.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace amort {
namespace {

using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

constexpr milliseconds shortLimit{100};

// A view of the string's bytes, not a copy. A temporary passed here lives until the end of the
// full expression, which is long enough for a sendBlock call in that expression but not for
// keeping the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class QueuePort : public ::testing::Test {
protected:
    // Shared with the queues and jobs made from it, so a job still held by a given-up call keeps
    // it alive after the fixture is gone.
    std::shared_ptr<FakeSpooler> spooler = std::make_shared<FakeSpooler>();
    BreakKey breakKey;

    QueuePort() {
        spooler->printers = {"Office", "Label printer"};
        spooler->defaultPrinter = "Office";
    }
    // Whatever the test held lets go, so that no thread of a given-up call is left waiting.
    ~QueuePort() override {
        spooler->writes.open();
        spooler->finishes.open();
    }
    QueuePort(const QueuePort&) = delete;
    QueuePort& operator=(const QueuePort&) = delete;

    // Both limits are short so that a closed gate costs a test a tenth of a second. The port holds
    // a pointer to breakKey, which works because each test's port is a local and goes before the
    // fixture.
    std::unique_ptr<PrinterPort> open(std::string printer, bool raw = false) {
        QueuePortSettings settings;
        settings.printer = std::move(printer);
        settings.raw = raw;
        settings.timeout = shortLimit;
        settings.finishWait = shortLimit;
        settings.interruptions = &breakKey;
        return openQueuePrinterPort(std::make_shared<FakePrintQueues>(spooler), settings);
    }
    // A copy made under the lock, so the test can look at it while the port's threads go on
    // changing the record. An index with no job throws.
    JobRecord job(std::size_t index) {
        const std::scoped_lock lock(spooler->mutex);
        return *spooler->jobs.at(index);
    }
    std::size_t jobCount() {
        const std::scoped_lock lock(spooler->mutex);
        return spooler->jobs.size();
    }
};

TEST_F(QueuePort, EachPrintedLoanIsAJobOfItsOwn) {
    const std::unique_ptr<PrinterPort> port = open("Label printer");
    for (const std::string loan : {"\x1bO\r\nFIRST LOAN\r\n\f", "SECOND LOAN\r\n\f"}) {
        // The fake takes a whole block unless it is told to fail, so the count must equal the
        // length of the loan.
        EXPECT_EQ(port->sendBlock(bytesOf(loan)).taken, loan.size());
        EXPECT_EQ(port->finishJob(), PortStatus::taken);
    }
    EXPECT_EQ(port->finishJob(), PortStatus::taken); // nothing sent since: no job
    ASSERT_EQ(jobCount(), 2U);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(job(index).printer, "Label printer");
        // Released while the port still lives: it lets go of a job when the job is finished, not
        // when the port itself goes.
        EXPECT_TRUE(job(index).finished && job(index).released && !job(index).cancelled);
    }
    EXPECT_EQ(job(0).bytes, "\x1bO\r\nFIRST LOAN\r\n\f");
    EXPECT_EQ(job(1).bytes, "SECOND LOAN\r\n\f");
    // One line for each job, made from the job's receipt, so two loans give two equal lines.
    EXPECT_EQ(printoutReport(*port, {}), (Lines{"printed to lp: job on Label printer",
                                                "printed to lp: job on Label printer"}));
}

TEST_F(QueuePort, NoNameIsTheDefaultPrinterAndRawIsPassedOn) {
    const std::unique_ptr<PrinterPort> port = open("", true);
    EXPECT_EQ(port->send('x'), PortStatus::taken);
    EXPECT_EQ(port->finishJob(), PortStatus::taken);
    ASSERT_EQ(jobCount(), 1U);
    // The record keeps the name that startJob was given, so the port had already put the default
    // printer's name in place of the empty one.
    EXPECT_EQ(job(0).printer, "Office");
    EXPECT_TRUE(job(0).raw);
}

// An empty printer asks for the default destination, and withDefault says whether the spooler has
// one.
struct AbsentCase {
    const char* printer;
    bool withDefault;
    const char* reason;
};

TEST_F(QueuePort, APrinterThatIsNotThereIsUnavailableWithTheReason) {
    for (const AbsentCase& absent : {
             AbsentCase{"Basement", true, "Basement: the print spooler has no such destination"},
             AbsentCase{"", false,
                        "the default destination: the print spooler has no such destination"},
         }) {
        // Set before the port is opened, and a new port is opened for each case, so nothing
        // carries over from the case before.
        spooler->defaultPrinter =
            absent.withDefault ? std::optional<std::string>("Office") : std::nullopt;
        const std::unique_ptr<PrinterPort> port = open(absent.printer);
        EXPECT_EQ(port->send('x'), PortStatus::unavailable) << absent.reason;
        // The sentence is the port's own; the fake's startJob would have said "Basement: gone".
        EXPECT_EQ(printoutReport(*port, {}), Lines{absent.reason});
    }
    EXPECT_EQ(jobCount(), 0U);
}

// The first byte of a job alone, then a block, then a block the spooler does not take: the job is
// cancelled, and the rest of it refused.
TEST_F(QueuePort, ASpoolerThatTakesNoDataTimesOutAndTheJobIsCancelled) {
    const std::unique_ptr<PrinterPort> port = open("Office");
    const std::string block(4096, 'x');
    EXPECT_EQ(port->send('x'), PortStatus::taken);
    EXPECT_EQ(port->sendBlock(bytesOf(block)).status, PortStatus::taken);
    // Closed after two writes have gone through, so 1 + 4096 = 4097 bytes are taken, the number in
    // the report below. The third write is held at the gate before it can add to the count.
    spooler->writes.close();
    EXPECT_EQ(port->sendBlock(bytesOf(block)).status, PortStatus::timedOut);
    EXPECT_TRUE(job(0).cancelled);
    // The time-out sticks to the job: later blocks and the finish get the same answer, and no
    // second job is started for the remainder, as the job count at the end confirms.
    EXPECT_EQ(port->sendBlock(bytesOf(block)).status, PortStatus::timedOut);
    EXPECT_EQ(port->finishJob(), PortStatus::timedOut);
    EXPECT_EQ(
        printoutReport(*port, {}),
        Lines{"lp: took no data for 0.1 seconds; the printout was cut short after 4097 bytes"});
    EXPECT_FALSE(job(0).finished);
    EXPECT_EQ(jobCount(), 1U);
}

TEST_F(QueuePort, AJobThatDoesNotFinishInTimeIsCancelled) {
    const std::unique_ptr<PrinterPort> port = open("Office");
    EXPECT_EQ(port->sendBlock(bytesOf("LOAN\r\n")).status, PortStatus::taken);
    // The write has already passed, so just the finish is held. The report still speaks of a cut
    // after 6 bytes, the whole of "LOAN\r\n", because the job was cancelled before it was
    // finished.
    spooler->finishes.close();
    EXPECT_EQ(port->finishJob(), PortStatus::timedOut);
    EXPECT_TRUE(job(0).cancelled);
    EXPECT_EQ(
        printoutReport(*port, {}),
        Lines{"lp: did not finish within 0.1 seconds; the printout was cut short after 6 bytes"});
}

TEST_F(QueuePort, AWriteThatFailsIsADeviceFaultAndTheJobIsCancelled) {
    spooler->writeFailure = "The printer has been deleted.";
    // The fake keeps 10 of the 100 bytes and then fails, so the port must report the part taken
    // along with the failure; the same 10 appears in the report.
    spooler->takenBeforeFailure = 10;
    const std::unique_ptr<PrinterPort> port = open("Office");
    const BlockSent sent = port->sendBlock(bytesOf(std::string(100, 'x')));
    EXPECT_EQ(sent.taken, 10U);
    EXPECT_EQ(sent.status, PortStatus::failed);
    EXPECT_TRUE(job(0).cancelled);
    EXPECT_EQ(
        printoutReport(*port, {}),
        Lines{"lp: The printer has been deleted.; the printout was cut short after 10 bytes"});
}

TEST_F(QueuePort, AJobThatFailsToFinishIsADeviceFault) {
    spooler->finishFailure = "The spooler is not running.";
    const std::unique_ptr<PrinterPort> port = open("Office");
    EXPECT_EQ(port->send('x'), PortStatus::taken);
    EXPECT_EQ(port->finishJob(), PortStatus::failed);
    EXPECT_TRUE(job(0).cancelled);
    // Unlike a failed write, this gives the reason alone, with no count of bytes, although the job
    // is cancelled here too.
    EXPECT_EQ(printoutReport(*port, {}), Lines{"lp: The spooler is not running."});
}

// The run ends in the middle of a job: it is cancelled, and the next run's job is a new one.
TEST_F(QueuePort, AnAbandonedJobIsCancelledAndTheNextJobIsNew) {
    const std::unique_ptr<PrinterPort> port = open("Office");
    EXPECT_EQ(port->sendBlock(bytesOf("PART")).status, PortStatus::taken);
    port->abandonJob();
    // Both hold as soon as abandonJob returns, with the port still open for the next job.
    EXPECT_TRUE(job(0).cancelled && job(0).released);
    EXPECT_EQ(printoutReport(*port, {}),
              Lines{"printout to lp cut short after 4 bytes: the print job was cancelled"});
    // The same port takes bytes again after an abandoned job, and they go into a second record and
    // not onto the end of "PART".
    EXPECT_EQ(port->sendBlock(bytesOf("NEXT")).status, PortStatus::taken);
    EXPECT_EQ(port->finishJob(), PortStatus::taken);
    ASSERT_EQ(jobCount(), 2U);
    EXPECT_TRUE(job(1).finished && !job(1).cancelled);
}

TEST_F(QueuePort, TheBreakKeyEndsAWaitForTheSpoolerAndCancelsTheJob) {
    const std::unique_ptr<PrinterPort> port = open("Office");
    EXPECT_EQ(port->send('x'), PortStatus::taken);
    spooler->writes.close();
    // Pressed before the wait begins, so the press is already there when the held write is waited
    // for. Throwing uses it up, and the abandonJob below does not meet it again.
    breakKey.press();
    EXPECT_THROW(port->sendBlock(bytesOf("REST")), BreakRequested);
    // Checked before abandonJob, so the cancelling is done on the way out of sendBlock. The
    // abandoned job then reports the 1 byte taken before the gate was closed.
    EXPECT_TRUE(job(0).cancelled);
    port->abandonJob();
    EXPECT_EQ(printoutReport(*port, {}),
              Lines{"printout to lp cut short after 1 byte: the print job was cancelled"});
}

struct DatatypeCase {
    bool raw;
    std::vector<std::string> offered;
    std::string_view datatype;
};

TEST(JobDatatype, TextWhereThePrinterTakesTextElseRaw) {
    // TEXT is found wherever it stands in the list, here in third place. A raw job stays RAW even
    // where TEXT is offered, and a printer that offers nothing gets RAW as well.
    for (const DatatypeCase& c : {
             DatatypeCase{false, {"RAW", "NT EMF 1.008", "TEXT"}, "TEXT"},
             DatatypeCase{true, {"RAW", "TEXT"}, "RAW"},
             DatatypeCase{false, {"RAW"}, "RAW"},
             DatatypeCase{false, {}, "RAW"},
         }) {
        EXPECT_EQ(jobDatatype(c.raw, c.offered), c.datatype) << c.raw << " " << c.offered.size();
    }
}

} // namespace
} // namespace amort
