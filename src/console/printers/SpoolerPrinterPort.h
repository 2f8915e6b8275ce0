#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printers/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

struct SpoolerSettings {
    static constexpr std::chrono::seconds defaultTimeout{30};
    static constexpr std::chrono::seconds defaultExitWait{30};

    std::string queue; // empty: the spooler's default destination
    bool raw = false;  // raw: for a printer that understands the set-up sequence itself
    // How long lp may take no data, and how long it may take to exit once it has all of a job.
    std::chrono::milliseconds timeout = defaultTimeout;
    std::chrono::milliseconds exitWait = defaultExitWait;
    // What the waits watch for the run's end (none: they end at their time only).
    WaitInterruptions* interruptions = nullptr;
    std::string title = "amort";
    std::string program = "lp"; // looked up on PATH; tests put a stand-in here
};

// The system print spooler as the printer: one job per printed loan. The spooler's lp is started
// at the first byte of a job and the bytes are piped to it one by one as they are sent; the job is
// submitted (pipe closed, exit awaited) at finishJob, and also when the port goes away, so what was
// sent before a fault or a break is still printed: lp is then left to finish by itself. A spooler
// that takes no data for the time-out, or does not exit within its exit wait, is "Device
// Timeout", one that fails or quits is "Device Fault", no spooler is "Device Unavailable". The
// job is plain text, laid out by the queue's text filter, unless raw.
class SpoolerPrinterPort : public PrinterPort {
public:
    explicit SpoolerPrinterPort(SpoolerSettings settings);
    ~SpoolerPrinterPort() override;
    SpoolerPrinterPort(const SpoolerPrinterPort&) = delete;
    SpoolerPrinterPort& operator=(const SpoolerPrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;
    PortStatus finishJob() override;
    std::string faultReason() const override { return faultReason_; }

    // The argument vector of one job.
    std::vector<std::string> jobArguments() const;

private:
    PortStatus startJob();
    PortStatus writeByte(std::uint8_t byte);
    PortStatus fault(PortStatus status, const std::string& reason);

    SpoolerSettings settings_;
    ChildProcess job_;
    PortStatus jobFault_ = PortStatus::taken; // the first fault of the job in progress
    bool jobAbandoned_ = false;               // the run ended while the job's lp took no data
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
