/*
 * Takes the typed answers of one loan through conversion, payment and summary, and hands back an
 * outcome that holds whatever was reached before an error. computeLoan first has enterTerms
 * convert the answers in prompt order through a LoanConverter, then computes the payment and, from
 * it, the summary. A bad answer is recorded in the outcome and thrown as an empty Refusal, while a
 * FatalError from the engine is turned into a FatalFault; both are caught in computeLoan. The rows
 * are not made here but later, by forEachRow.
 */
#include "schedule/LoanOutcome.h"

#include "console/keys/TextAnswer.h"
#include "entry/MonthYear.h"
#include "numeric/Step.h"
#include "numeric/TextToNumber.h"
#include "schedule/Overloaded.h"

#include <utility>

namespace amort {

namespace {

// From 2^24 on, adding 1 to a Real payment number gives the same number again: the schedule
// would list its last reachable row for ever.
const Real endlessCount = Real::exact(16777216);

// An answer the entry would not take: the loan ends there, its error already in the outcome.
struct Refusal {};

class LoanConverter {
public:
    explicit LoanConverter(LoanOutcome& outcome) : outcome_(outcome) {}

    // The typed line as a Text, or the error of an answer the line editor could not hold.
    Text typedLine(std::string_view field, const std::string& answer) {
        // The length is tested before the Text is made; an answer of exactly longestAnswer
        // characters still passes.
        if (answer.size() > std::size_t{longestAnswer}) {
            refuse(TooLongAnswer{field}, answer);
        }
        return Text(answer);
    }

    Real number(std::string_view field, const std::string& answer) {
        const NumberAnswer converted = answerToReal(typedLine(field, answer));
        // refuse does not return, so the cases below cannot run into each other. The return after
        // the switch is reached only by a status outside these three.
        switch (converted.status) {
        case NumberAnswer::Status::accepted:
            return converted.value;
        case NumberAnswer::Status::refused:
            refuse(RefusedAnswer{field}, answer);
        case NumberAnswer::Status::overflow:
            refuse(OverflowAnswer{field}, answer);
        }
        return converted.value;
    }

    Text text(std::string_view field, const std::string& answer) {
        std::optional<Text> converted = textAnswer(typedLine(field, answer));
        if (!converted) {
            refuse(RefusedAnswer{field}, answer);
        }
        return std::move(*converted);
    }

    // The outcome must be filled before the throw, since Refusal carries nothing. The error keeps
    // its field as a view, so callers pass string literals, which outlive the outcome.
    [[noreturn]] void refuse(const LoanError& error, const std::string& answer) {
        outcome_.error = error;
        outcome_.refusedText = answer;
        throw Refusal{};
    }

private:
    LoanOutcome& outcome_;
};

// The first bad answer ends the entry: with both amount and rate unusable, only the amount is
// reported. Terms converted before it stay in the outcome.
void enterTerms(const LoanAnswers& answers, const Text& todayText, LoanOutcome& outcome) {
    LoanConverter convert(outcome);
    LoanTerms& terms = outcome.terms;
    terms.amount = convert.number("amount", answers.amount);
    terms.annualRate = convert.number("rate", answers.rate);
    terms.termYears = convert.number("term", answers.term);
    const MonthChoice month = takeMonthAnswer(convert.text("month", answers.month), terms);
    // A month can fail in two ways: text() refuses it as a RefusedAnswer, or it converts and is
    // then turned down here with its beeps.
    if (month.verdict != MonthChoice::Verdict::accepted) {
        convert.refuse(InvalidMonth{month.beeps()}, answers.month);
    }
    takeYearAnswer(convert.text("year", answers.year), todayText, terms);
}

void computePaymentAndSummary(LoanOutcome& outcome) {
    outcome.payment = computePayment(outcome.terms);
    outcome.summary = summaryFigures(outcome.terms, *outcome.payment);
    // Tested last, so that an endless loan keeps its payment and summary for the record while its
    // error makes forEachRow list nothing. A count of 16777215 still passes; 16777216 does not.
    if (outcome.payment->paymentCount >= endlessCount) {
        outcome.error = EndlessSchedule{};
    }
}

} // namespace

LoanError fatalLoanError(const FatalError& fatal) {
    return FatalFault{fatal.kind, fatal.step};
}

// The view comes from the error's own field or a literal, so it does not depend on the variant
// staying alive. The last case covers a fatal fault, a field count and an endless schedule.
std::string_view errorField(const LoanError& error) {
    return std::visit(Overloaded{[](const RefusedAnswer& refused) { return refused.field; },
                                 [](const OverflowAnswer& overflow) { return overflow.field; },
                                 [](const TooLongAnswer& tooLong) { return tooLong.field; },
                                 [](const InvalidMonth&) { return std::string_view{"month"}; },
                                 [](const auto&) {
                                     return std::string_view{};
                                 }},
                      error);
}

// Named by exclusion: a kind added to LoanError counts as an input error until it is listed here.
bool isInputError(const LoanError& error) {
    return !std::holds_alternative<FatalFault>(error) &&
           !std::holds_alternative<EndlessSchedule>(error);
}

LoanOutcome computeLoan(const LoanAnswers& answers, const Text& todayText, long number) {
    LoanOutcome outcome;
    outcome.number = number;
    outcome.id = answers.id;
    try {
        enterTerms(answers, todayText, outcome);
        computePaymentAndSummary(outcome);
    } catch (const Refusal&) {
        // The error is in the outcome already.
    } catch (const FatalError& fatal) {
        // If the payment itself failed, neither payment nor summary is set; if the summary failed,
        // the payment is there without it.
        outcome.error = fatalLoanError(fatal);
    }
    return outcome;
}

} // namespace amort
