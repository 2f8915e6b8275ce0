#pragma once

#include "console/printer/PrinterPort.h"
#include "paper/PdfDocument.h"
#include "paper/PrintedPages.h"

#include <string>

namespace amort {

// A PDF file as the printer: the sheets a printer would give, every printed loan of the run in
// one document. The file is written whole after each printed loan (finishJob, and when the port
// goes away with print not yet written, after a fault or a break): into a temporary file beside
// it, then renamed over it, so the file is at every moment the last complete document. An
// existing file is never replaced: the first write takes the first free name of NAME.pdf,
// NAME-2.pdf, NAME-3.pdf, ... A full disk is "Out of Paper", any other failure to write "Device
// Fault", reported at the end of the loan.
class PdfPrinterPort : public PrinterPort {
public:
    PdfPrinterPort(std::string path, Paper paper);
    ~PdfPrinterPort() override;
    PdfPrinterPort(const PdfPrinterPort&) = delete;
    PdfPrinterPort& operator=(const PdfPrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;
    PortStatus finishJob() override;

    std::string faultReason() const override { return faultReason_; }
    // The file written, once the first loan has been (NAME-2.pdf when NAME.pdf was taken).
    std::string printoutFile() const override { return written_; }

private:
    PortStatus writeDocument();
    int publish(const std::string& temporary);

    std::string path_;
    Paper paper_;
    PrintedPages pages_;
    bool unwritten_ = false; // bytes taken since the document was last written
    std::string written_;
    std::string faultReason_;
};

// The name a PDF takes when `path` is taken: NAME-2.pdf for NAME.pdf (or NAME-2 for NAME),
// NAME-3.pdf, ...; `number` counts from 2.
std::string alternativePdfName(const std::string& path, int number);

} // namespace amort
