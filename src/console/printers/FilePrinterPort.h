#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printing/PrinterTimeout.h"
#include "system/FileDescriptor.h"

#include <chrono>
#include <string>

namespace amort {

// A file as the printer, appended to: a regular file, a FIFO, or a printer device file (a
// parallel or USB printer). It is opened at the first byte, so a run that prints nothing leaves no
// file behind. Bytes come in blocks of a few kB (a line end does not wait for a full block when
// the run is asked to end), one write call each, so what was taken before a fault is in the
// file. Nothing blocks past the time-out without a byte taken: a FIFO nobody reads, or a reader or
// device that stops taking data, is "Device Timeout"; a full disk or a file at its size limit is
// "Out of Paper" (a printer driver reports a printer out of paper as a full device too); a file
// that cannot be opened or written, or a reader that went away, is "Device Fault", each at the
// byte that failed. While it waits, the run's end requests and the break key end the run.
class FilePrinterPort : public PrinterPort {
public:
    explicit FilePrinterPort(std::string path,
                             std::chrono::milliseconds timeout = defaultPrinterTimeout,
                             WaitInterruptions* interruptions = nullptr);

    static constexpr std::size_t block = printerPortBlock;

    PortStatus send(std::uint8_t byte) override;
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return block; }
    PortStatus finishJob() override;
    void abandonJob() override;
    std::string faultReason() const override { return faultReason_; }
    std::string printoutFile() const override { return file_ ? path_ : std::string(); }
    std::optional<CutPrintout> cutPrintout() const override { return cut_; }

    const std::string& path() const { return path_; }

private:
    PortStatus open();
    PortStatus fault(PortStatus status, const std::string& reason);

    std::string path_;
    std::chrono::milliseconds timeout_;
    WaitInterruptions* interruptions_;
    FileDescriptor file_;
    std::string faultReason_;
    std::size_t jobBytes_ = 0; // taken since the last job ended
    std::optional<CutPrintout> cut_;
};

} // namespace amort
