#pragma once

#include "console/printer/PrinterPort.h"
#include "paper/PrintedPages.h"

#include <string>

namespace amort {

// The printer of the web page: every printed loan (one job) is handed to the page, which shows
// the run's sheets in its print view and offers the run's printer bytes as a download. The page
// takes every byte; it has no printer to fail.
class PagePrinterPort final : public PrinterPort {
public:
    PagePrinterPort() = default;
    PagePrinterPort(const PagePrinterPort&) = delete;
    PagePrinterPort& operator=(const PagePrinterPort&) = delete;
    ~PagePrinterPort() override;

    PortStatus send(std::uint8_t byte) override;
    PortStatus finishJob() override;

private:
    PrintedPages sheets_;
    std::string jobBytes_; // the bytes of the job in progress
};

} // namespace amort
