#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printers/ChildProcess.h"
#include "console/printing/PrinterTimeout.h"
#include "system/FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amort {

// The spooler's query program, which tells its destinations.
inline constexpr const char* spoolerQueryProgram = "lpstat";

struct SpoolerSettings {
    static constexpr std::chrono::seconds defaultExitWait{30};

    std::string queue; // empty: the spooler's default destination
    bool raw = false;  // raw: for a printer that understands the set-up sequence itself
    // How long lp may take no data, and how long it may take to exit once it has all of a job.
    std::chrono::milliseconds timeout = defaultPrinterTimeout;
    std::chrono::milliseconds exitWait = defaultExitWait;
    // What the waits watch for the run's end (none: they end at their time only).
    WaitInterruptions* interruptions = nullptr;
    std::string title = "amort";
    std::string program = "lp"; // looked up on PATH; tests put a stand-in here
};

// The system print spooler as the printer: one job per printed loan. The spooler's lp is started
// at the first byte of a job and the bytes are piped to it in blocks as they come; the job is
// submitted (pipe closed, exit awaited) at finishJob, and also when the port goes away with a job
// open. A job the run does not finish is cancelled: when lp takes no data for the time-out, does
// not exit within its exit wait, fails, or the run ends in the middle of the job or of the wait
// (abandonJob, an end request, the break key), lp is killed with its process group at once, so
// that no part of the job is printed after the user was told it failed. A spooler that takes no
// data for the time-out, or does not exit within its exit wait, is "Device Timeout", one that
// fails or quits is "Device Fault", no spooler is "Device Unavailable". lp's standard error is
// kept (its last line goes into the fault's reason) and so is its standard output (its "request
// id is ..." of each job, the receipts). The job is plain text, laid out by the queue's text
// filter, unless raw.
class SpoolerPrinterPort : public PrinterPort {
public:
    static constexpr std::size_t block = printerPortBlock;

    explicit SpoolerPrinterPort(SpoolerSettings settings);
    ~SpoolerPrinterPort() override;
    SpoolerPrinterPort(const SpoolerPrinterPort&) = delete;
    SpoolerPrinterPort& operator=(const SpoolerPrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return block; }
    PortStatus finishJob() override;
    void abandonJob() override;
    std::string faultReason() const override { return faultReason_; }
    std::optional<CutPrintout> cutPrintout() const override { return cut_; }
    std::vector<std::string> receipts() const override { return receipts_; }

    // The argument vector of one job.
    std::vector<std::string> jobArguments() const;

private:
    PortStatus startJob();
    PortStatus fault(PortStatus status, const std::string& reason);
    PortStatus cancel(PortStatus status, const std::string& reason);
    PortStatus awaitJob();

    SpoolerSettings settings_;
    ChildProcess job_;
    FileDescriptor jobOutput_; // lp's standard output and error, each in a file in memory
    FileDescriptor jobErrors_;
    std::size_t jobBytes_ = 0;                // bytes of the job in progress lp took
    PortStatus jobFault_ = PortStatus::taken; // why the job in progress was cancelled
    std::optional<CutPrintout> cut_;
    std::vector<std::string> receipts_;
    std::string faultReason_;
};

// Whether `name` can be a queue name: not empty, not beginning with "-" (it would be taken for an
// option of lp), and free of what a queue name never holds (blanks, control codes, quotes, "#",
// "?", "\"). It may carry an instance after "/".
bool isPlausibleQueueName(std::string_view name);

// Asks the spooler (lpstat) whether a destination exists: `queue`, or the default destination
// when `queue` is empty. False when there is no spooler to ask.
bool spoolerDestinationExists(const std::string& queue, WaitInterruptions* interruptions = nullptr);

// The spooler's default destination, when it has one.
std::optional<std::string> spoolerDefaultDestination(WaitInterruptions* interruptions = nullptr);

} // namespace amort
