#pragma once

#include "console/printing/PrintQueues.h"

namespace amort {

// Windows' print spooler through winspool's calls: the default printer (GetDefaultPrinterW), a
// printer by its name (OpenPrinterW), and jobs (StartDocPrinterW, WritePrinter, EndDocPrinter;
// SetJobW with JOB_CONTROL_DELETE to cancel one).
class WinspoolQueues : public PrintQueues {
public:
    std::optional<std::string> defaultPrinter() override;
    bool printerExists(const std::string& printer) override;
    StartedJob startJob(const std::string& printer, const std::string& title, bool raw) override;
};

} // namespace amort
