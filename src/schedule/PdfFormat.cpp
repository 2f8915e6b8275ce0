#include "schedule/PdfFormat.h"

#include "console/screen/ControlCodes.h"
#include "schedule/LoanErrorText.h"
#include "schedule/PrinterFormat.h"
#include "schedule/ShownText.h"

#include <cstdint>
#include <new>
#include <string>

namespace amort {

namespace {

// The PDF writer's records as PdfOutput reads them back: pieces of a kind, a length and that many
// bytes. In a batch a loan's pieces start with its bookmark's title and end with the note of its
// error (empty when it has none); between them come its printer bytes.
enum class Piece : char { printed = 'P', loanStart = 'S', loanEnd = 'E' };
constexpr std::size_t lengthBytes = 4;
constexpr std::size_t pieceHeader = 1 + lengthBytes;
constexpr unsigned bitsPerByte = 8;

// A piece whose bytes `appendBytes` appends to `out` in place: the end of a long loan, which
// may follow pieces that have gone out already, needs no memory of its own.
template <class AppendBytes>
void appendPieceInPlace(Piece kind, std::string& out, AppendBytes appendBytes) {
    const std::size_t start = out.size();
    out += static_cast<char>(kind);
    out.append(lengthBytes, '\0');
    appendBytes(out);
    const auto length = static_cast<std::uint32_t>(out.size() - start - pieceHeader);
    for (std::size_t place = 0; place < lengthBytes; ++place) {
        const std::size_t shift = (lengthBytes - 1 - place) * bitsPerByte;
        out[start + 1 + place] = static_cast<char>((length >> shift) & 0xffU);
    }
}

void appendPiece(Piece kind, std::string_view bytes, std::string& out) {
    appendPieceInPlace(kind, out, [bytes](std::string& to) { to += bytes; });
}

std::size_t lengthAt(std::string_view header) {
    std::size_t length = 0;
    for (std::size_t place = 1; place < pieceHeader; ++place) {
        length = (length << bitsPerByte) | static_cast<std::uint8_t>(header[place]);
    }
    return length;
}

// What a reader of the PDF finds a loan of a batch by: its id, or its line.
std::string bookmarkTitle(const LoanOutcome& loan, bool withIds) {
    if (withIds && !loan.id.empty()) {
        return shownId(loan.id);
    }
    return "loan " + std::to_string(loan.number);
}

// Passes the printer format's bytes on row by row, each piece as it comes, and tells whether
// there were any.
class PassingRecord : public RecordBuffer {
public:
    // Its room is taken before the first row, so that no row after it needs memory.
    explicit PassingRecord(RecordBuffer& target) : target_(target) {
        text.reserve(mostBetweenRows);
    }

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
        if (!text.empty()) {
            any_ = true;
            appendPiece(Piece::printed, text, target_.text);
            text.clear();
        }
    }

    RecordBuffer& target_;
    bool any_ = false;
};

// A loan that reached the printer ends with a form feed, so that the next one starts on a sheet
// of its own as a print job of its own does; a loan that printed nothing leaves no sheet. In a
// batch every loan has a bookmark, to its first sheet when it has one, with its error under it.
class PdfWriter : public ScheduleWriter {
public:
    explicit PdfWriter(const WriterSetting& setting)
        : printer_(makePrinterWriter(setting)), setting_(setting) {}

    std::optional<LoanError> writeLoan(const LoanOutcome& loan, RecordBuffer& out) const override {
        if (setting_.batch) {
            appendPiece(Piece::loanStart, bookmarkTitle(loan, setting_.withIds), out.text);
        }
        PassingRecord record(out);
        std::optional<LoanError> error = printer_->writeLoan(loan, record);
        if (record.finish()) {
            const char formFeed = static_cast<char>(controlCodes::formFeed);
            appendPiece(Piece::printed, std::string_view(&formFeed, 1), out.text);
        }
        if (setting_.batch) {
            appendPieceInPlace(Piece::loanEnd, out.text, [&error](std::string& to) {
                if (error) {
                    appendErrorDescription(*error, to);
                }
            });
        }
        return error;
    }

private:
    std::unique_ptr<ScheduleWriter> printer_;
    WriterSetting setting_;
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
    unread_ += bytes;
    std::size_t next = 0;
    while (unread_.size() - next >= pieceHeader) {
        const std::size_t length = lengthAt(std::string_view(unread_).substr(next, pieceHeader));
        if (unread_.size() - next - pieceHeader < length) {
            break;
        }
        takePiece(unread_[next], std::string_view(unread_).substr(next + pieceHeader, length));
        next += pieceHeader + length;
    }
    unread_.erase(0, next);
}

void PdfOutput::takePiece(char kind, std::string_view bytes) {
    switch (static_cast<Piece>(kind)) {
    case Piece::loanStart:
        loan_ = PdfBookmark{std::string(bytes), {}, 0};
        break;
    case Piece::printed:
        for (const char byte : bytes) {
            pages_.take(static_cast<std::uint8_t>(byte));
        }
        drawFinishedPages();
        // A drawing without memory stops the batch here; finish() still ends what it can.
        throwIfOutOfMemory();
        break;
    case Piece::loanEnd:
        endLoan(bytes);
        break;
    }
}

void PdfOutput::endLoan(std::string_view note) {
    if (loan_) {
        loan_->note = note;
        document_.addBookmark(*loan_);
        loan_.reset();
    }
}

void PdfOutput::finish() {
    pages_.endJob();
    drawFinishedPages();
    endLoan({});
    const bool finished = document_.finish();
    throwIfFailed();
    if (!finished) {
        throwIfOutOfMemory();
        throw OutputFailure{"the PDF could not be drawn"};
    }
}

void PdfOutput::drawFinishedPages() {
    for (const PrintedPage& page : pages_.takeFinishedPages()) {
        document_.addPage(page);
        ++sheetsAdded_;
        if (loan_ && loan_->sheet == 0) {
            loan_->sheet = sheetsAdded_;
        }
    }
    throwIfFailed();
}

// The drawing found no memory: the run ends as when any other part runs out of it.
void PdfOutput::throwIfOutOfMemory() const {
    if (document_.outOfMemory()) {
        throw std::bad_alloc();
    }
}

void PdfOutput::throwIfFailed() {
    if (failure_) {
        throw *failure_;
    }
}

} // namespace amort
