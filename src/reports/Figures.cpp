#include "reports/Figures.h"

#include "console/Fit.h"
#include "console/TextScreen.h"
#include "numeric/NumberText.h"
#include "numeric/Step.h"
#include "reports/ListingLines.h"

#include <string>

namespace amort {

namespace {

constexpr int numberWidth = 4;
constexpr int freeFigureWidth = 9;
constexpr int screenWidth = TextScreen::columns;
const Real percent = Real::exact(100);

// Lines of the 80-column screen as text, for the listings' shared line writers: the cursor
// column, the fit rule, tabs and the wrap at column 80, as the screen's writeText, tabTo and
// endLine have them.
class ScreenLine {
public:
    void writeText(const Text& text, Fit fit = Fit::apply) {
        if (startsNewLine(fit, column_, text.length(), screenWidth)) {
            endLine();
        }
        for (const char code : text.bytes()) {
            put(code);
        }
    }
    void tabTo(int column) {
        const int target = tabTarget(column, screenWidth);
        if (column_ > target) {
            endLine();
        }
        while (column_ < target) {
            put(' ');
        }
    }
    void endLine() {
        bytes_ += '\n';
        column_ = 1;
    }
    Text text() const { return Text(bytes_); }

private:
    void put(char code) {
        bytes_ += code;
        if (++column_ > screenWidth) {
            endLine();
        }
    }

    std::string bytes_;
    int column_ = 1;
};

Text freeFigure(Real value) {
    return rightAlign(numberToText(value), freeFigureWidth);
}

} // namespace

Text rightAlign(const Text& text, int width, const Text& blankPad) {
    return rightText(joinText(blankPad, text), width);
}

Text rightAlign(const Text& text, int width) {
    static const LoanWorkingValues freshLoan;
    return rightAlign(text, width, freshLoan.blankPad);
}

RowFigures rowFigures(const ScheduleRow& row) {
    return {rightAlign(numberToText(row.paymentNumber), numberWidth),
            joinText(joinText(row.monthName, " "), row.yearText),
            formatAmount(row.interest),
            formatAmount(row.principal),
            formatAmount(row.balance),
            formatAmount(row.totalInterest)};
}

Text rateFigure(Real annualRate) {
    return freeFigure(percent * annualRate);
}

Text termFigure(Real termYears) {
    return freeFigure(termYears);
}

SummaryFigures summaryFigures(const LoanTerms& terms, const Payment& payment, int rateStep) {
    return {formatAmount(terms.amount),
            atStep(rateStep, [&] { return rateFigure(terms.annualRate); }),
            termFigure(terms.termYears), formatAmount(payment.monthlyPayment)};
}

Text rowLine(const ScheduleRow& row) {
    ScreenLine line;
    writePaymentRow(line, row, screenRowSteps);
    return line.text();
}

Text headingLine() {
    ScreenLine line;
    writeHeadingLine(line);
    return line.text();
}

Text summaryLines(const LoanTerms& terms, const Payment& payment) {
    ScreenLine line;
    writeSummaryLines(line, terms, payment, screenSummarySteps);
    return line.text();
}

} // namespace amort
