#pragma once

#include "python/FrameColumns.h"
#include "python/LoanRecord.h"
#include "python/PlainFigure.h"
#include "schedule/LoanOutcome.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

// One loan computed into columns: its record's summary and error, and its rows as a frame's
// columns with the shown texts that are not plain. A Python Loan's rows and its frame are both
// made from it, so the loan is listed once and no text is kept that its value already says.
struct LoanListing {
    long number = 1;
    std::optional<RecordSummary> summary;
    std::optional<RecordError> error;
    RowColumns rows; // rows.shown: the texts that are not plain, numbered from 0

    std::size_t rowCount() const { return rows.loan.size(); }
};

// Lists the loan's rows: a fatal error among them becomes the loan's error, the rows before it
// kept, as in its record.
LoanListing listLoan(LoanOutcome outcome);

// The seven texts of a listing's rows as their record rows have them (RecordRow::texts): each
// figure's shown text where the listing keeps one, else its plain form; the month's name; the
// year's text. Rows are asked for in order, from the first; the texts hold until the next row.
class ListedTexts {
public:
    explicit ListedTexts(const LoanListing& listing) : listing_(listing) {}
    const std::array<std::string_view, 7>& of(std::size_t row);

private:
    // The shown text of `row` in one sparse column, if it has one: the rows come in order.
    struct Cursor {
        std::size_t next = 0;
        const std::string* at(const SparseTexts& texts, std::size_t row);
    };

    const LoanListing& listing_;
    std::array<Cursor, rowFigureCount> figureCursors_{};
    Cursor yearCursor_;
    std::array<PlainFigureRoom, rowFigureCount> rooms_{};
    std::optional<std::int16_t> plainYear_;
    std::string plainYearText_;
    std::array<std::string_view, 7> texts_{};
};

} // namespace amort
