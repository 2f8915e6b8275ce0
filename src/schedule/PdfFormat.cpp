#include "schedule/PdfFormat.h"

#include "console/screen/ControlCodes.h"
#include "schedule/PrinterFormat.h"

namespace amort {

namespace {

// Passes the printer format's bytes on row by row and tells whether there were any.
class PassingRecord : public RecordBuffer {
public:
    explicit PassingRecord(RecordBuffer& target) : target_(target) {}

    void rowDone() override {
        passOn();
        target_.rowDone();
    }
    // The rest of the record; true when the loan gave any bytes at all.
    bool finish() {
        passOn();
        return any_;
    }

private:
    void passOn() {
        any_ = any_ || !text.empty();
        target_.text += text;
        text.clear();
    }

    RecordBuffer& target_;
    bool any_ = false;
};

// A loan that reached the printer ends with a form feed, so that the next one starts on a sheet
// of its own as a print job of its own does; a loan that printed nothing leaves no sheet.
class PdfWriter : public ScheduleWriter {
public:
    explicit PdfWriter(const WriterSetting& setting) : printer_(makePrinterWriter(setting)) {}

    std::optional<LoanError> writeLoan(const LoanOutcome& loan, RecordBuffer& out) const override {
        PassingRecord record(out);
        std::optional<LoanError> error = printer_->writeLoan(loan, record);
        if (record.finish()) {
            out.text += static_cast<char>(controlCodes::formFeed);
        }
        return error;
    }

private:
    std::unique_ptr<ScheduleWriter> printer_;
};

} // namespace

std::unique_ptr<ScheduleWriter> makePdfWriter(const WriterSetting& setting) {
    return std::make_unique<PdfWriter>(setting);
}

PdfOutput::PdfOutput(ByteSink& out, Paper paper)
    : out_(out), document_(paper, [this](const unsigned char* data, std::size_t size) {
          // No exception may cross the drawing library: the failure waits here.
          try {
              out_.write(std::string_view(reinterpret_cast<const char*>(data), size));
              return true;
          } catch (const OutputFailure& failure) {
              failure_ = failure;
              return false;
          }
      }) {
    if (!document_.unavailable().empty()) {
        throw OutputFailure{"--format pdf: " + document_.unavailable()};
    }
}

void PdfOutput::write(std::string_view bytes) {
    for (const char byte : bytes) {
        pages_.take(static_cast<std::uint8_t>(byte));
    }
    drawFinishedPages();
}

void PdfOutput::finish() {
    pages_.endJob();
    drawFinishedPages();
    const bool finished = document_.finish();
    throwIfFailed();
    if (!finished) {
        throw OutputFailure{"the PDF could not be drawn"};
    }
}

void PdfOutput::drawFinishedPages() {
    for (const PrintedPage& page : pages_.takeFinishedPages()) {
        document_.addPage(page);
    }
    throwIfFailed();
}

void PdfOutput::throwIfFailed() {
    if (failure_) {
        throw *failure_;
    }
}

} // namespace amort
