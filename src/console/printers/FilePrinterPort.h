#pragma once

#include "console/PrinterPort.h"

#include <string>

namespace amort {

// A file as the printer, appended to. It is opened at the first byte, so a run that prints
// nothing leaves no file behind. Every byte is written through at once, so what was taken before
// a fault is in the file: a full disk is "Out of Paper", a file that cannot be opened or written
// is "Device Fault", each at the byte that failed. A printer device file (a parallel or USB
// printer) works the same way; its driver reports a printer out of paper as a full device too.
class FilePrinterPort : public PrinterPort {
public:
    explicit FilePrinterPort(std::string path);
    ~FilePrinterPort() override;
    FilePrinterPort(const FilePrinterPort&) = delete;
    FilePrinterPort& operator=(const FilePrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int descriptor_ = -1;
};

} // namespace amort
