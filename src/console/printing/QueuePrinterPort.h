#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printing/BoundedCalls.h"
#include "console/printing/PrintQueues.h"
#include "console/printing/PrinterTimeout.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amort {

struct QueuePortSettings {
    std::string printer; // empty: the system's default printer
    bool raw = false;
    // How long the spooler may take no data, and how long it may take to finish a job.
    std::chrono::milliseconds timeout = defaultPrinterTimeout;
    std::chrono::milliseconds finishWait = defaultPrinterTimeout;
    // What the waits watch for the run's end (none: they end at their time only).
    WaitInterruptions* interruptions = nullptr;
    std::string title = "amort";
};

// The system print spooler as the printer through its API (Windows' spooler): one job per
// printed loan, started at its first byte, handed its bytes in blocks, finished at finishJob
// (and when the port goes with a job open). Every call of the spooler runs where the port can give
// up on it (BoundedCalls): a job that takes no data for the time-out, or does not finish within
// its wait, is "Device Timeout"; one that fails is "Device Fault"; a printer that went is "Device
// Unavailable". A job the run does not finish (a time-out, a fault, abandonJob, an end request or
// the break key during a wait) is cancelled, none of it printed. The reasons and the cut
// printout are those of the Linux spooler's port ("lp: took no data for 30 seconds", "lp").
class QueuePrinterPort : public PrinterPort {
public:
    static constexpr std::size_t block = printerPortBlock;

    QueuePrinterPort(std::shared_ptr<PrintQueues> queues, QueuePortSettings settings);
    ~QueuePrinterPort() override;
    QueuePrinterPort(const QueuePrinterPort&) = delete;
    QueuePrinterPort& operator=(const QueuePrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return block; }
    PortStatus finishJob() override;
    void abandonJob() override;
    std::string faultReason() const override { return faultReason_; }
    std::optional<CutPrintout> cutPrintout() const override { return cut_; }
    std::vector<std::string> receipts() const override { return receipts_; }

private:
    PortStatus startJob();
    PortStatus fault(PortStatus status, const std::string& reason);
    PortStatus cancel(PortStatus status, const std::string& reason);
    void dropJob();
    BoundedCalls::Outcome runForJob(std::function<void()> call, std::chrono::milliseconds limit);

    std::shared_ptr<PrintQueues> queues_;
    QueuePortSettings settings_;
    std::unique_ptr<BoundedCalls> calls_;     // the thread of the job in progress
    std::shared_ptr<QueueJob> job_;           // the job in progress; released on its thread only
    std::size_t jobBytes_ = 0;                // bytes of the job in progress the spooler took
    PortStatus jobFault_ = PortStatus::taken; // why the job in progress was cancelled
    std::optional<CutPrintout> cut_;
    std::vector<std::string> receipts_;
    std::string faultReason_;
};

// The port of "lp:PRINTER" or "lp-raw:PRINTER" on a system whose spooler is `queues`: the
// printer (the default one when `settings.printer` is empty) looked up first, within a few
// seconds; a printer that is not there, or no default printer, is an absent printer with the
// Linux port's reason ("NAME: the print spooler has no such destination").
std::unique_ptr<PrinterPort> openQueuePrinterPort(std::shared_ptr<PrintQueues> queues,
                                                  QueuePortSettings settings);

} // namespace amort
