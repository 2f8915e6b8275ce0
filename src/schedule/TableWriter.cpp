/*
 * Formats one loan as the text listing: summary, headings, rows, then the error if there is one.
 * Everything is appended to the caller's record, and the error is also returned.
 */
#include "reports/Figures.h"
#include "schedule/LoanErrorText.h"
#include "schedule/ScheduleWriters.h"

namespace amort {

namespace {

class TableWriter : public ScheduleWriter {
public:
    explicit TableWriter(const WriterSetting& setting) : setting_(setting) {}

    std::optional<LoanError> writeLoan(const LoanOutcome& loan,
                                       RecordBuffer& record) const override {
        std::string& out = record.text;
        if (setting_.batch) {
            out += "loan " + std::to_string(loan.number) + "\n";
        }
        // Relies on payment being set whenever summary is; without a summary the headings are left
        // out too.
        if (loan.summary) {
            appendShownSummaryLines(loan.terms, *loan.payment, out);
            out += '\n';
            appendShownHeadingLine(out);
            out += '\n';
        }
        // rowDone() follows the row's whole text, so the buffer is told only of complete rows.
        const std::optional<LoanError> error = forEachRow(loan, [&](const ScheduleRow& row) {
            appendShownRowLine(row, out);
            record.rowDone();
        });
        if (error) {
            appendErrorDescription(*error, out);
            out += '\n';
        }
        // Ends a failed loan's record too.
        if (setting_.batch) {
            out += "\n";
        }
        return error;
    }

private:
    WriterSetting setting_;
};

} // namespace

std::unique_ptr<ScheduleWriter> makeTableWriter(const WriterSetting& setting) {
    return std::make_unique<TableWriter>(setting);
}

} // namespace amort
