#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "system/FileDescriptor.h"

#include <chrono>
#include <string>

namespace amort {

// A file as the printer, appended to: a regular file, a FIFO, or a printer device file (a
// parallel or USB printer). It is opened at the first byte, so a run that prints nothing leaves no
// file behind. Every byte is written through at once, so what was taken before a fault is in the
// file. Nothing blocks past the time-out without a byte taken: a FIFO nobody reads, or a reader or
// device that stops taking data, is "Device Timeout"; a full disk or a file at its size limit is
// "Out of Paper" (a printer driver reports a printer out of paper as a full device too); a file
// that cannot be opened or written, or a reader that went away, is "Device Fault", each at the
// byte that failed. While it waits, the run's end requests and the break key end the run.
class FilePrinterPort : public PrinterPort {
public:
    static constexpr std::chrono::seconds defaultTimeout{30};

    explicit FilePrinterPort(std::string path, std::chrono::milliseconds timeout = defaultTimeout,
                             WaitInterruptions* interruptions = nullptr);

    PortStatus send(std::uint8_t byte) override;
    std::string faultReason() const override { return faultReason_; }
    std::string printoutFile() const override { return file_ ? path_ : std::string(); }

    const std::string& path() const { return path_; }

private:
    PortStatus open();
    PortStatus fault(PortStatus status, const std::string& reason);

    std::string path_;
    std::chrono::milliseconds timeout_;
    WaitInterruptions* interruptions_;
    FileDescriptor file_;
    std::string faultReason_;
};

} // namespace amort
