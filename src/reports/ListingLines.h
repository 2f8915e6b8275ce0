#pragma once

#include "console/screen/Fit.h"
#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "numeric/NumberText.h"
#include "numeric/Step.h"
#include "reports/Figures.h"

#include <array>

namespace amort {

// The lines the screen and the printer have in common, written through either channel (both
// have writeText, tabTo and endLine). On paper every piece belongs to a numbered step whose number
// a printer fault reports; on the screen only the rate figure can fail. A step number of 0 marks
// a piece that runs without a step of its own.

inline constexpr int noStep = 0;

template <class Piece> void runStep(int stepNumber, Piece&& piece) {
    if (stepNumber == noStep) {
        piece();
    } else {
        atStep(stepNumber, piece);
    }
}

struct SummarySteps {
    int amountLabel; // "AMOUNT OF LOAN  -> "
    int amounts;     // the loan amount and the monthly payment
    int rateLine;    // tab, "INTEREST RATE   -> ", 100 x annualRate, line end
    int termPart;    // "TERM IN YEARS   -> " and the term
    int paymentPart; // tab, "MONTHLY PAYMENT -> ", and the line end after the payment
};
inline constexpr SummarySteps printedSummarySteps{530, 1120, 540, 550, 560};
inline constexpr SummarySteps screenSummarySteps{noStep, noStep, screenRateStep, noStep, noStep};

struct RowSteps {
    int number;  // the payment number
    int dueDate; // tab, month name, blank, year
    int amount;  // each of the four tabbed amounts
    int lineEnd;
};
inline constexpr RowSteps printedRowSteps{680, 700, 930, 760};
inline constexpr RowSteps screenRowSteps{noStep, noStep, noStep, noStep};

// The two summary lines, each ended. The rate figure is made only when its line is written, so
// that what came before it is out when it fails.
template <class Channel>
void writeSummaryLines(Channel& out, const LoanTerms& terms, const Payment& payment,
                       const SummarySteps& steps) {
    runStep(steps.amountLabel, [&] { out.writeText(amountLabel); });
    runStep(steps.amounts, [&] { out.writeText(formatAmount(terms.amount), Fit::none); });
    runStep(steps.rateLine, [&] {
        out.tabTo(summarySecondColumn);
        out.writeText(rateLabel);
        out.writeText(rateFigure(terms.annualRate));
        out.endLine();
    });
    runStep(steps.termPart, [&] {
        out.writeText(termLabel);
        out.writeText(termFigure(terms.termYears));
    });
    runStep(steps.paymentPart, [&] {
        out.tabTo(summarySecondColumn);
        out.writeText(paymentLabel);
    });
    runStep(steps.amounts, [&] { out.writeText(formatAmount(payment.monthlyPayment), Fit::none); });
    runStep(steps.paymentPart, [&] { out.endLine(); });
}

// The column headings, ended.
template <class Channel> void writeHeadingLine(Channel& out) {
    for (const Heading& heading : scheduleHeadings) {
        out.tabTo(heading.column);
        out.writeText(heading.text);
    }
    out.endLine();
}

// A figure written to a channel: straight as characters where the channel takes them, else as
// a Text.
template <class Channel> void writeFigure(Channel& out, const Figure& figure, Fit fit) {
    if constexpr (requires { out.writeChars(figure.view(), fit); }) {
        out.writeChars(figure.view(), fit);
    } else {
        out.writeText(Text(figure.view()), fit);
    }
}

// One payment row, ended: the number, the due date and the four money figures at their columns.
template <class Channel>
void writePaymentRow(Channel& out, const ScheduleRow& row, const RowSteps& steps) {
    const RowFigures figures = rowFigures(row);
    runStep(steps.number, [&] { writeFigure(out, figures.number, Fit::apply); });
    runStep(steps.dueDate, [&] {
        out.tabTo(rowColumns[1]);
        out.writeText(row.monthName);
        out.writeText(" ");
        out.writeText(row.yearText);
    });
    const std::array<const Figure*, 4> amounts = {&figures.interest, &figures.principal,
                                                  &figures.balance, &figures.totalInterest};
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        runStep(steps.amount, [&] {
            out.tabTo(rowColumns[i + 2]);
            writeFigure(out, *amounts[i], Fit::none);
        });
    }
    runStep(steps.lineEnd, [&] { out.endLine(); });
}

} // namespace amort
