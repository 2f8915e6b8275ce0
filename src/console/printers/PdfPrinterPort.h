#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printing/PrinterSetting.h"
#include "paper/PdfDocument.h"
#include "paper/PrintedPages.h"
#include "system/FileDescriptor.h"

#include <memory>
#include <optional>
#include <string>

namespace amort {

// A PDF file as the printer: the sheets a printer would give, every printed loan of the run in
// one document. Each sheet is drawn once, when it is finished, into a temporary file beside the
// PDF, so a loan costs the same whatever was printed before it and the run keeps no sheet it has
// drawn. When the run ends (endRun, or the port going away) the document is finished, flushed
// to the disk and renamed to its name: the PDF appears whole or not at all. An existing file is
// never replaced: the run takes the first free name of NAME.pdf, NAME-2.pdf, NAME-3.pdf, ...
// Only a regular file can be a PDF: a device, a folder or a FIFO of that name is "Device Fault"
// at the first byte, as is a temporary file that cannot be made. A full disk is "Out of Paper",
// any other failure to write "Device Fault". A sheet on which nothing was printed when the run
// ends (a loan that failed after its printer set-up) is not drawn. The temporary file of a run
// that was killed is removed by the next run that prints into the same folder. Every job (a
// printed loan) that drew a sheet has a bookmark, "loan N" for the run's N-th, to its first one.
class PdfPrinterPort : public PrinterPort {
public:
    static constexpr std::size_t block = printerPortBlock;

    PdfPrinterPort(std::string path, Paper paper);
    ~PdfPrinterPort() override;
    PdfPrinterPort(const PdfPrinterPort&) = delete;
    PdfPrinterPort& operator=(const PdfPrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override;
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return block; }
    PortStatus finishJob() override;
    void abandonJob() override;
    void endRun() override;

    std::string faultReason() const override { return faultReason_; }
    // The file written, once the run has ended (NAME-2.pdf when NAME.pdf was taken).
    std::string printoutFile() const override { return written_; }
    std::optional<CutPrintout> cutPrintout() const override;

private:
    PortStatus open();
    PortStatus draw(const std::vector<PrintedPage>& sheets);
    void endJobBookmark();
    PortStatus fault(PortStatus status, const std::string& reason);
    PortStatus failure(int error);
    int publish();

    std::string path_;
    Paper paper_;
    PrintedPages pages_;
    FileDescriptor temporary_;
    std::string temporaryName_;
    std::unique_ptr<PdfDocument> document_;
    int writeError_ = 0; // the errno of the first write into the temporary file that failed
    std::size_t sheetsDrawn_ = 0;
    std::size_t jobBytes_ = 0; // taken since the last job ended
    int jobsStarted_ = 0;
    std::optional<PdfBookmark> job_; // the bookmark of the job being drawn
    bool jobCut_ = false;
    std::size_t cutJobBytes_ = 0;
    std::string written_;
    std::string faultReason_;
};

// The name a PDF takes when `path` is taken: NAME-2.pdf for NAME.pdf (or NAME-2 for NAME, the
// ending kept as written: NAME-2.PDF), NAME-3.pdf, ...; `number` counts from 2.
std::string alternativePdfName(const std::string& path, int number);

} // namespace amort
