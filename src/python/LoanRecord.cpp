/*
 * Copies a loan's figures out of the engine's types into strings and doubles that a record owns. A
 * whole record is built in one pass over the rows, while a row listing runs the schedule again and
 * hands out one row per call. Both make their rows with the same function, so texts and values are
 * formed alike.
 */
#include "python/LoanRecord.h"

#include "reports/Figures.h"
#include "schedule/LoanErrorText.h"
#include "schedule/Overloaded.h"
#include "schedule/ShownText.h"

namespace amort {

namespace {

// A figure without its leading blanks, in UTF-8, as the CSV and JSON records show it.
std::string shownFigure(const Text& figure) {
    const std::string_view bytes = figure.bytes();
    const std::size_t first = bytes.find_first_not_of(' ');
    // A figure of blanks alone gives an empty text; substr would throw if it were given npos.
    return shownText(first == std::string_view::npos ? std::string_view{} : bytes.substr(first));
}

// The figures of a row are plain ASCII: no glyph conversion.
std::string shownFigure(const Figure& figure) {
    return std::string(figure.trimmed());
}

} // namespace

// The outcome must hold both a summary and a payment, as both are dereferenced unchecked. The
// texts come from the summary's figures, the values from the terms and payment.
RecordSummary recordSummary(const LoanOutcome& outcome) {
    const SummaryFigures& figures = *outcome.summary;
    RecordSummary summary;
    summary.texts = {shownFigure(figures.amount), shownFigure(figures.rate),
                     shownFigure(figures.term), shownFigure(figures.payment)};
    summary.values = {outcome.terms.amount.toDouble(), outcome.terms.annualRate.toDouble(),
                      outcome.terms.termYears.toDouble(),
                      outcome.payment->monthlyPayment.toDouble()};
    return summary;
}

RecordError recordError(const LoanError& error) {
    RecordError record;
    record.kind = errorKindName(error);
    record.message = errorText(error);
    record.description = describeError(error);
    record.field = errorField(error);
    // The kinds named here are preferred to the generic lambda, which leaves beeps, step and
    // fields at 0 for the others.
    std::visit(Overloaded{[&](const InvalidMonth& month) { record.beeps = month.beeps; },
                          [&](const FatalFault& fatal) { record.step = fatal.step; },
                          [&](const FieldCount& count) { record.fields = count.fields; },
                          [](const auto&) {
                          }},
               error);
    return record;
}

RecordRow makeRecordRow(const ScheduleRow& row) {
    const RowFigures figures = rowFigures(row);
    RecordRow record;
    // Month and year have a text but no value, so the indexes differ: interest is texts[3] but
    // values[1].
    record.texts = {shownFigure(figures.number),       shownFigure(row.monthName),
                    shownFigure(row.yearText),         shownFigure(figures.interest),
                    shownFigure(figures.principal),    shownFigure(figures.balance),
                    shownFigure(figures.totalInterest)};
    record.values = {row.paymentNumber.toDouble(), row.interest.toDouble(),
                     row.principal.toDouble(), row.balance.toDouble(),
                     row.totalInterest.toDouble()};
    return record;
}

// A loan with an error or without a payment gets no schedule, so its first next() already gives
// nothing.
RowListing::RowListing(const LoanOutcome& loan) {
    if (!loan.error && loan.payment) {
        schedule_.emplace(loan.terms, *loan.payment);
    }
}

std::optional<RecordRow> RowListing::next() {
    if (!schedule_) {
        return std::nullopt;
    }
    try {
        if (const std::optional<ScheduleRow> row = schedule_->nextRow()) {
            return makeRecordRow(*row);
        }
    } catch (const FatalError&) {
        // The loan's record has the error already: the listing ends before the failed row.
    }
    // Reached at the end of the schedule and after a fatal error alike: without the schedule,
    // every later call returns nothing instead of resuming it.
    schedule_.reset();
    return std::nullopt;
}

LoanRecord makeLoanRecord(const LoanOutcome& outcome, RecordBuffer& progress) {
    LoanRecord record;
    record.number = outcome.number;
    if (outcome.summary) {
        record.summary = recordSummary(outcome);
    }
    // Rows stored before a fatal error stay in the record, beside the error returned here.
    const std::optional<LoanError> error = forEachRow(outcome, [&](const ScheduleRow& row) {
        record.rows.push_back(makeRecordRow(row));
        progress.rowDone();
    });
    if (error) {
        record.error = recordError(*error);
    }
    return record;
}

} // namespace amort
