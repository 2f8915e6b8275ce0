#pragma once

#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "engine/Schedule.h"
#include "numeric/NumberText.h"
#include "numeric/Real.h"
#include "numeric/Text.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace amort {

// The blanks put in front of a right-aligned text: a field wider than this is not filled.
inline constexpr int blankPadLength = 10;

// blankPadLength blanks and the text, in that order, cut to their last `width` characters: a
// short text ends in the field's last column, a long one loses its leftmost characters.
Text rightAlign(const Text& text, int width);

// The characters of one figure in place, as formatAmountInto and numberToTextInto write them:
// a value, no Text and no heap, so that writers can copy it straight into their output.
struct Figure {
    // Room beyond the longest figure, so that a writer may copy a fixed sixteen characters from
    // any place of it in one move.
    static constexpr std::size_t slack = 18;
    std::array<char, figureCapacity + slack> chars{};
    std::size_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
    // Without the leading blanks, as scripts want a figure.
    std::string_view trimmed() const;
};
Figure amountFigure(Real x);    // formatAmount
Figure rowNumberFigure(Real x); // rightAlign(numberToText(x), 4)

// The figures of one payment row as the listings show them.
struct RowFigures {
    Figure number; // rightAlign(numberToText(paymentNumber), 4)
    Figure interest;
    Figure principal;
    Figure balance;
    Figure totalInterest; // the four money figures by formatAmount
};
RowFigures rowFigures(const ScheduleRow& row);

// Where the six texts of a payment row start on the screen and on paper. The money figures are
// written without the fit rule.
inline constexpr std::array<int, 6> rowColumns = {1, 8, 19, 35, 52, 69};

// The column headings over the rows: each ends in the last column of its figures.
struct Heading {
    int column;
    const char* text;
};
inline constexpr std::array<Heading, 6> scheduleHeadings = {{{1, "PMT#"},
                                                             {8, "DATE DUE"},
                                                             {20, "INTEREST"},
                                                             {35, "PRINCIPLE"},
                                                             {52, "PRINC.BAL"},
                                                             {70, "TOT.INT."}}};

// The four figures of the loan summary.
struct SummaryFigures {
    Text amount;  // formatAmount(amount)
    Text rate;    // rightAlign(numberToText(100 x annualRate), 9)
    Text term;    // rightAlign(numberToText(termYears), 9)
    Text payment; // formatAmount(monthlyPayment)
};

// 100 x annualRate on the screen is step 1280; the printed summary runs it inside its own step.
inline constexpr int screenRateStep = 1280;

// The rate figure with no step of its own: a fault is the caller's step.
Text rateFigure(Real annualRate);
Text termFigure(Real termYears);
// The summary's figures, the rate made at `rateStep`.
SummaryFigures summaryFigures(const LoanTerms& terms, const Payment& payment,
                              int rateStep = screenRateStep);

// The labels of the summary: one before each figure, the second of each line at column 50.
inline constexpr int summarySecondColumn = 50;
inline const Text amountLabel = "AMOUNT OF LOAN  -> ";
inline const Text rateLabel = "INTEREST RATE   -> ";
inline const Text termLabel = "TERM IN YEARS   -> ";
inline const Text paymentLabel = "MONTHLY PAYMENT -> ";

// Lines laid out as the 80-column screen lays them out, by the same line writers as the screen
// and the printer: blanks up to each column, a line end where a line runs beyond column 80. Each
// line ends with "\n".
Text rowLine(const ScheduleRow& row);
Text headingLine();
// The summary's two lines, the rate figure made at the screen's step.
Text summaryLines(const LoanTerms& terms, const Payment& payment);

// The same lines appended to `out` as the screen shows them, in UTF-8: every code as its code
// page 437 glyph, so that no control byte of a typed answer reaches a terminal or a file; the
// lines' own ends stay "\n".
void appendShownRowLine(const ScheduleRow& row, std::string& out);
void appendShownHeadingLine(std::string& out);
void appendShownSummaryLines(const LoanTerms& terms, const Payment& payment, std::string& out);

} // namespace amort
