#include "console/screen/Cp437.h"
#include "schedule/FigureWriter.h"
#include "schedule/LoanErrorText.h"
#include "schedule/RecordEscaping.h"
#include "schedule/RowText.h"
#include "schedule/ScheduleWriters.h"
#include "schedule/ShownText.h"

#include <algorithm>

namespace amort {

namespace {

// The program's codes of a typed text as a cell: plain text that needs neither quotes nor the
// guard goes straight in.
template <class Out> void appendCsvCodes(std::string_view codes, Out& out) {
    const bool plainCell = std::all_of(codes.begin(), codes.end(), [](char code) {
        return isPrintableAscii(code) && code != ',' && code != '"';
    });
    if (plainCell && !opensFormula(codes)) {
        put(out, codes);
        return;
    }
    std::string cell;
    appendCsvTextCell(shownText(codes), cell);
    put(out, cell);
}

class CsvWriter : public ScheduleWriter {
public:
    explicit CsvWriter(const WriterSetting& setting)
        : figures_(setting.figures), withIds_(setting.withIds) {}

    std::string header() const override {
        return std::string(withIds_ ? "id," : "") +
               "loan,number,month,year,interest,principal,balance,total_interest\n";
    }

    std::optional<LoanError> writeLoan(const LoanOutcome& loan,
                                       RecordBuffer& record) const override {
        std::string& out = record.text;
        const std::string lead = leadOf(loan);
        // A lead of a long id goes on its own; any other goes in the row's place.
        constexpr std::size_t longestLeadInRow = 256;
        const bool leadInRow = lead.size() <= longestLeadInRow;
        bool anyRow = false;
        const std::optional<LoanError> error = forEachRow(loan, [&](const ScheduleRow& row) {
            anyRow = true;
            RowText line;
            if (leadInRow) {
                line.put(lead);
            } else {
                out += lead;
            }
            writeRow(row, line);
            out += line.view();
            record.rowDone();
        });
        if (error) {
            writeError(lead, *error, out);
        } else if (!anyRow) {
            // A loan with no payments (a term of zero months or less) still has its line.
            out += lead + "none,,,,,,\n";
        }
        return error;
    }

private:
    // What every line of the loan starts with.
    std::string leadOf(const LoanOutcome& loan) const {
        std::string lead;
        if (withIds_) {
            appendCsvTextCell(shownId(loan.id), lead);
            lead += ',';
        }
        lead += std::to_string(loan.number);
        lead += ',';
        return lead;
    }

    void writeRow(const ScheduleRow& row, RowText& line) const {
        figures_.append(row.paymentNumber, FigureKind::rowNumber, line);
        line.put(',');
        appendCsvCodes(trimmed(row.monthName), line);
        line.put(',');
        appendCsvCodes(trimmed(row.yearText), line);
        for (const Real amount : {row.interest, row.principal, row.balance, row.totalInterest}) {
            line.put(',');
            figures_.append(amount, FigureKind::amount, line);
        }
        line.put('\n');
    }

    // "error" stands where a row has its payment number, which is never a word.
    static void writeError(const std::string& lead, const LoanError& error, std::string& out) {
        const ErrorDetail detail = errorDetail(error);
        out += lead;
        out += "error,";
        appendCsvField(errorText(error), out);
        out += ',';
        if (!detail.key.empty()) {
            appendCsvField(std::string(detail.key) + "=" + detail.value, out);
        }
        out += ",,,,\n";
    }

    FigureWriter figures_;
    bool withIds_;
};

} // namespace

std::unique_ptr<ScheduleWriter> makeCsvWriter(const WriterSetting& setting) {
    return std::make_unique<CsvWriter>(setting);
}

} // namespace amort
