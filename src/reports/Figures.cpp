#include "reports/Figures.h"

#include "numeric/NumberText.h"
#include "numeric/Step.h"

#include <string>

namespace amort {

namespace {

constexpr int numberWidth = 4;
constexpr int freeFigureWidth = 9;
constexpr int screenWidth = 80;
const Real percent = Real::exact(100);

// A line of the screen as text: the cursor column, the fit rule, tabs and the wrap at column 80,
// as the screen's writeText, tabTo and endLine have them.
class ScreenLine {
public:
    enum class Fit { apply, none };

    void write(const Text& text, Fit fit = Fit::apply) {
        if (fit == Fit::apply && column_ > 1 && text.length() > screenWidth + 1 - column_) {
            endLine();
        }
        for (const char code : text.bytes()) {
            put(code);
        }
    }
    void tabTo(int column) {
        const int target = (column < 1 ? 0 : (column - 1) % screenWidth) + 1;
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
    Text finish() {
        endLine();
        return Text(bytes_);
    }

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

Text rowLine(const RowFigures& row) {
    ScreenLine line;
    line.write(row.number);
    line.tabTo(rowColumns[1]);
    line.write(row.dueDate);
    const std::array<const Text*, 4> amounts = {&row.interest, &row.principal, &row.balance,
                                                &row.totalInterest};
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        line.tabTo(rowColumns[i + 2]);
        line.write(*amounts[i], ScreenLine::Fit::none);
    }
    return line.finish();
}

Text headingLine() {
    ScreenLine line;
    for (const Heading& heading : scheduleHeadings) {
        line.tabTo(heading.column);
        line.write(heading.text);
    }
    return line.finish();
}

Text summaryLines(const SummaryFigures& summary) {
    ScreenLine line;
    line.write(amountLabel);
    line.write(summary.amount, ScreenLine::Fit::none);
    line.tabTo(summarySecondColumn);
    line.write(rateLabel);
    line.write(summary.rate);
    line.endLine();
    line.write(termLabel);
    line.write(summary.term);
    line.tabTo(summarySecondColumn);
    line.write(paymentLabel);
    line.write(summary.payment, ScreenLine::Fit::none);
    return line.finish();
}

} // namespace amort
