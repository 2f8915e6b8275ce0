#pragma once

#include "paper/PdfDocument.h"
#include "paper/PrintedPages.h"
#include "schedule/ScheduleWriters.h"
#include "system/ByteStreams.h"

#include <memory>
#include <optional>
#include <string_view>

namespace amort {

// The printer bytes of each loan (as the printer format gives them), each loan ending its sheet:
// what PdfOutput draws.
std::unique_ptr<ScheduleWriter> makePdfWriter(const WriterSetting& setting);

// Takes printer bytes and writes the PDF of the sheets they print to `out`, each sheet as soon as
// it is finished, so that a batch of any length is not held in memory. A failure of `out` is its
// OutputFailure, thrown from write() or finish(); a missing drawing module is one too, thrown by
// the constructor before anything is written.
class PdfOutput : public ByteSink {
public:
    PdfOutput(ByteSink& out, Paper paper);

    void write(std::string_view bytes) override;
    // Draws the last sheet and ends the document.
    void finish();

private:
    void drawFinishedPages();
    void throwIfFailed();

    ByteSink& out_;
    std::optional<OutputFailure> failure_;
    PdfDocument document_;
    PrintedPages pages_;
};

} // namespace amort
