/*
 * Turns one computed loan into trimmed columns, and later gives those columns back as row texts.
 * Listing sizes the columns for the most rows the loan can have, fills them, then cuts them to the
 * count written. Reading back merges the sparse shown texts with plainly written values, through
 * cursors that only move forward, so rows must be asked for in ascending order.
 */
#include "python/LoanListing.h"

#include <utility>

namespace amort {

namespace {

// Where each figure's text goes among a record row's seven: number, month, year, then the money.
constexpr std::array<std::size_t, rowFigureCount> textOfFigure = {0, 3, 4, 5, 6};
constexpr std::size_t monthText = 1;
constexpr std::size_t yearText = 2;

double figureValue(const RowColumns& rows, RowFigure figure, std::size_t row) {
    switch (figure) {
    case RowFigure::number:
        return rows.number[row];
    case RowFigure::interest:
        return rows.interest[row];
    case RowFigure::principal:
        return rows.principal[row];
    case RowFigure::balance:
        return rows.balance[row];
    case RowFigure::totalInterest:
        return rows.totalInterest[row];
    }
    return 0;
}

} // namespace

LoanListing listLoan(LoanOutcome outcome) {
    LoanListing listing;
    listing.number = outcome.number;
    if (outcome.summary) {
        listing.summary = recordSummary(outcome);
    }
    // The error is read after the rows are written, so that a fatal error met among them is
    // carried too.
    listing.rows = RowColumns(mostRowsOf(outcome));
    const std::size_t listed = writeRows(outcome, 0, 0, listing.rows, &listing.rows.shown);
    listing.rows.forEachColumn([listed](auto& column) { column.shrink(listed); });
    if (outcome.error) {
        listing.error = recordError(*outcome.error);
    }
    return listing;
}

// With texts at rows 2 and 5, row 0 gives null, row 2 its text, and row 3 moves on to the entry
// for 5 and gives null. Going back to row 2 would then find nothing.
const std::string* ListedTexts::Cursor::at(const SparseTexts& texts, std::size_t row) {
    while (next < texts.size() && texts[next].first < row) {
        ++next;
    }
    return next < texts.size() && texts[next].first == row ? &texts[next].second : nullptr;
}

const std::array<std::string_view, 7>& ListedTexts::of(std::size_t row) {
    const RowColumns& rows = listing_.rows;
    for (std::size_t figure = 0; figure < rowFigureCount; ++figure) {
        const auto which = static_cast<RowFigure>(figure);
        const std::string* shown = figureCursors_[figure].at(rows.shown.figures[figure], row);
        const int decimals = which == RowFigure::number ? 0 : 2;
        // Each figure has its own room because the view may point into it; the next row overwrites
        // it.
        texts_[textOfFigure[figure]] =
            shown != nullptr ? std::string_view(*shown)
                             : plainFigure(figureValue(rows, which, row), decimals, rooms_[figure]);
    }
    texts_[monthText] = monthNameOf(rows.month[row]);
    if (const std::string* shown = yearCursor_.at(rows.shown.years, row)) {
        texts_[yearText] = *shown;
    } else {
        // A year without a shown text is a whole number written plainly (FrameColumns).
        const std::int16_t year = rows.year.values[row];
        // The year is converted again only when it changes; the empty optional makes the first use
        // convert.
        if (plainYear_ != year) {
            plainYear_ = year;
            plainYearText_ = std::to_string(year);
        }
        texts_[yearText] = plainYearText_;
    }
    return texts_;
}

} // namespace amort
