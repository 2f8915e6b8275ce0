/*
 * Writes one computed loan as a single line of JSON: its number, an id if wanted, the summary
 * figures, an array of rows and, last, the error that ended it. The head and the error go straight
 * into the record's string, while each row is put together in a RowText and then appended. One
 * FigureWriter decides the form of the figures, and the quotes around them have to follow it:
 * strings for shown characters, bare numbers for values. The rows come from forEachRow while they
 * are being written, so an error may turn up only after many rows, which is why it closes the
 * object.
 */
#include "console/screen/Cp437.h"
#include "schedule/FigureWriter.h"
#include "schedule/LoanErrorText.h"
#include "schedule/RecordEscaping.h"
#include "schedule/RowText.h"
#include "schedule/ScheduleWriters.h"
#include "schedule/ShownText.h"

#include <algorithm>
#include <array>

namespace amort {

namespace {

const Real percent = Real::exact(100);

// The program's codes of a typed text as a JSON string: plain text without quotes or
// backslashes goes straight in.
template <class Out> void appendJsonCodes(std::string_view codes, Out& out) {
    // An empty text passes this test too and comes out as a bare pair of quotes. Other texts go
    // through shownText first, and appendJsonString then puts the quotes around them itself.
    const bool plainString = std::all_of(codes.begin(), codes.end(), [](char code) {
        return isPrintableAscii(code) && code != '"' && code != '\\';
    });
    if (plainString) {
        put(out, '"');
        put(out, codes);
        put(out, '"');
        return;
    }
    std::string text;
    appendJsonString(shownText(codes), text);
    put(out, text);
}

// The key starts with a comma, so another member must already stand before it in the object;
// "loan" does that in writeLoan. Keys are not escaped and have to be plain names.
template <class Out> void appendJsonKey(std::string_view key, Out& out) {
    put(out, ",\"");
    put(out, key);
    put(out, "\":");
}

void appendJsonMember(std::string_view key, std::string_view value, std::string& out) {
    appendJsonKey(key, out);
    appendJsonString(value, out);
}

// The fixed texts of a row: figures as strings close and open their quotes around the keys.
struct RowPieces {
    Piece open;
    Piece afterNumber;
    Piece afterMonth;
    Piece afterYear;
    // Each piece stands before the amount of the same index in writeRow, so the two orders must
    // agree; the key of the interest is in afterYear.
    std::array<Piece, 3> afterAmounts;
    Piece close;
};
// The quote opened after "number" is closed at the start of the next piece, and so on through the
// amounts. Month and year get no quotes here, since appendJsonCodes writes its own.
constexpr RowPieces shownPieces = {
    piece("{\"number\":\""),
    piece("\",\"month\":"),
    piece(",\"year\":"),
    piece(",\"interest\":\""),
    {piece("\",\"principal\":\""), piece("\",\"balance\":\""), piece("\",\"total_interest\":\"")},
    piece("\"}"),
};
constexpr RowPieces valuePieces = {
    piece("{\"number\":"),
    piece(",\"month\":"),
    piece(",\"year\":"),
    piece(",\"interest\":"),
    {piece(",\"principal\":"), piece(",\"balance\":"), piece(",\"total_interest\":")},
    piece("}"),
};

class JsonWriter : public ScheduleWriter {
public:
    explicit JsonWriter(const WriterSetting& setting)
        : figures_(setting.figures), withIds_(setting.withIds) {}

    std::optional<LoanError> writeLoan(const LoanOutcome& loan,
                                       RecordBuffer& record) const override {
        std::string& out = record.text;
        out += "{\"loan\":" + std::to_string(loan.number);
        if (withIds_) {
            appendJsonMember("id", shownId(loan.id), out);
        }
        // A copy, because the loan is const and its rows may end with a fatal error of their own.
        std::optional<LoanError> error = loan.error;
        // computeLoan sets the summary after the payment, so the payment may be read below. A loan
        // with an endless schedule gets here as well: its figures are written, its rows stay an
        // empty array and its error follows.
        if (loan.summary) {
            const LoanTerms& terms = loan.terms;
            const SummaryFigures& summary = *loan.summary;
            appendFigure("amount", terms.amount, FigureKind::amount, out);
            // In the value forms an annualRate of 0.5 comes out as 50. The shown form ignores that
            // number and needs the summary's text, which FigureWriter reads through the pointer
            // without a test for null.
            appendFigure("rate", percent * terms.annualRate, FigureKind::free, out, &summary.rate);
            appendFigure("term", terms.termYears, FigureKind::free, out, &summary.term);
            appendFigure("payment", loan.payment->monthlyPayment, FigureKind::amount, out);
            error = writeRows(loan, record);
        }
        if (error) {
            writeError(*error, out);
        }
        out += "}\n";
        return error;
    }

private:
    // A figure as a string of its shown characters, or as a JSON number of its value.
    void appendFigure(std::string_view key, Real x, FigureKind kind, std::string& out,
                      const Text* shown = nullptr) const {
        appendJsonKey(key, out);
        const bool quoted = !figures_.asValues();
        if (quoted) {
            put(out, '"');
        }
        figures_.append(x, kind, out, shown);
        if (quoted) {
            put(out, '"');
        }
    }

    std::optional<LoanError> writeRows(const LoanOutcome& loan, RecordBuffer& record) const {
        std::string& out = record.text;
        out += ",\"rows\":[";
        const RowPieces& pieces = figures_.asValues() ? valuePieces : shownPieces;
        // A flag rather than a look at `out`, whose text rowDone may have written out and erased
        // in the meantime.
        bool first = true;
        const std::optional<LoanError> error = forEachRow(loan, [&](const ScheduleRow& row) {
            RowText line;
            if (!first) {
                line.put(',');
            }
            first = false;
            writeRow(row, pieces, line);
            out += line.view();
            // Called only with a whole row in the text: in a batch this may write the text out and
            // empty it, or throw to drop the line.
            record.rowDone();
        });
        // The array is closed also when a fatal error cut the rows short, so that the error member
        // can follow it.
        out += ']';
        return error;
    }

    void writeRow(const ScheduleRow& row, const RowPieces& pieces, RowText& line) const {
        put(line, pieces.open);
        figures_.append(row.paymentNumber, FigureKind::rowNumber, line);
        put(line, pieces.afterNumber);
        appendJsonCodes(trimmed(row.monthName), line);
        put(line, pieces.afterMonth);
        appendJsonCodes(trimmed(row.yearText), line);
        put(line, pieces.afterYear);
        figures_.append(row.interest, FigureKind::amount, line);
        const std::array<Real, 3> amounts = {row.principal, row.balance, row.totalInterest};
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            put(line, pieces.afterAmounts[i]);
            figures_.append(amounts[i], FigureKind::amount, line);
        }
        put(line, pieces.close);
    }

    static void writeError(const LoanError& error, std::string& out) {
        appendJsonMember("error", errorText(error), out);
        // A refused rate ends as "error":"?Redo from start","field":"rate" and an invalid month of
        // two beeps as "error":"invalid month","beeps":2. An endless schedule has no second
        // member.
        const ErrorDetail detail = errorDetail(error);
        if (detail.key.empty()) {
            return;
        }
        if (detail.isNumber) {
            appendJsonKey(detail.key, out);
            out += detail.value;
        } else {
            appendJsonMember(detail.key, detail.value, out);
        }
    }

    FigureWriter figures_;
    bool withIds_;
};

} // namespace

std::unique_ptr<ScheduleWriter> makeJsonWriter(const WriterSetting& setting) {
    return std::make_unique<JsonWriter>(setting);
}

} // namespace amort
