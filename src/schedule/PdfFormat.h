#pragma once

#include "paper/PdfDocument.h"
#include "paper/PrintedPages.h"
#include "schedule/ScheduleWriters.h"
#include "system/ByteStreams.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

// The printer bytes of each loan (as the printer format gives them), each loan ending its sheet,
// and in a batch each loan's bookmark: what PdfOutput draws. The records are PdfOutput's alone.
std::unique_ptr<ScheduleWriter> makePdfWriter(const WriterSetting& setting);

// Takes the PDF writer's records and writes the PDF of the sheets their printer bytes print to
// `out`, each sheet as soon as it is finished, so that a batch of any length is not held in
// memory; the outline has every loan's bookmark (which a PDF ends with). A failure of `out` is
// its OutputFailure, thrown from write() or finish(); a missing drawing module is one too, thrown
// by the constructor before anything is written.
class PdfOutput : public ByteSink {
public:
    PdfOutput(ByteSink& out, Paper paper);

    void write(std::string_view bytes) override;
    // Draws the last sheet and ends the document.
    void finish();

private:
    void takePiece(char kind, std::string_view bytes);
    void endLoan(std::string_view note);
    void drawFinishedPages();
    void throwIfFailed();
    void throwIfOutOfMemory() const;

    ByteSink& out_;
    std::optional<OutputFailure> failure_;
    PdfDocument document_;
    PrintedPages pages_;
    std::string unread_;              // the start of a piece that has not all come yet
    std::optional<PdfBookmark> loan_; // the bookmark of the loan being drawn
    int sheetsAdded_ = 0;
};

} // namespace amort
