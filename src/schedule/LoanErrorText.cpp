/*
 * Turns a LoanError into text in three forms: a fixed message with a short name, a key and value
 * for a record, and a one-line sentence with its numbers filled in. The type held in the variant
 * picks the text each time. The sentence reuses the fixed message for some kinds, and a full
 * description puts the answer's name from errorField in front of it. The sentence is built by
 * appending to a caller's string, and the functions that return a string wrap that.
 */
#include "schedule/LoanErrorText.h"

#include "schedule/Overloaded.h"

namespace amort {

namespace {

// Both views point at string literals, so they stay good after the error itself is gone.
struct KindTexts {
    std::string_view name;
    std::string_view text; // empty for a fault of a step, which has its fault's message
};

KindTexts textsOf(const RefusedAnswer& /*refused*/) {
    return {"refused", "?Redo from start"};
}
KindTexts textsOf(const OverflowAnswer& /*overflow*/) {
    return {"overflow", "Overflow"};
}
KindTexts textsOf(const TooLongAnswer& /*tooLong*/) {
    return {"too_long", "answer too long"};
}
KindTexts textsOf(const InvalidMonth& /*month*/) {
    return {"invalid_month", "invalid month"};
}
KindTexts textsOf(const FatalFault& /*fatal*/) {
    return {"fatal", ""};
}
KindTexts textsOf(const FieldCount& /*count*/) {
    return {"field_count", "wrong number of fields"};
}
KindTexts textsOf(const EndlessSchedule& /*endless*/) {
    return {"endless", "endless schedule"};
}

// A new kind needs its own overload above. Without one it would still compile, since the kind
// converts back to a LoanError, and this function would call itself without end.
KindTexts textsOf(const LoanError& error) {
    return std::visit([](const auto& kind) { return textsOf(kind); }, error);
}

} // namespace

std::string_view errorText(const LoanError& error) {
    // A FatalFault has to be caught first, since its entry in textsOf holds an empty text.
    if (const auto* fatal = std::get_if<FatalFault>(&error)) {
        return faultMessage(fatal->fault);
    }
    return textsOf(error).text;
}

std::string_view errorKindName(const LoanError& error) {
    return textsOf(error).name;
}

// The value is text in every case; isNumber tells the JSON writer to leave out the quotes. A fault
// of step 510 gives "line", "510" and true. An endless schedule has an empty key, which means no
// detail.
ErrorDetail errorDetail(const LoanError& error) {
    return std::visit(Overloaded{
                          [](const InvalidMonth& month) {
                              return ErrorDetail{"beeps", std::to_string(month.beeps), true};
                          },
                          [](const FatalFault& fatal) {
                              return ErrorDetail{"line", std::to_string(fatal.step), true};
                          },
                          [](const FieldCount& count) {
                              return ErrorDetail{"fields", std::to_string(count.fields), true};
                          },
                          [](const EndlessSchedule&) { return ErrorDetail{}; },
                          [&error](const auto&) {
                              // Reached by the refused, overflow and too long kinds, as the exact
                              // types above win over auto. The lambda captures the whole error
                              // because errorField takes the variant.
                              return ErrorDetail{"field", std::string(errorField(error)), false};
                          },
                      },
                      error);
}

namespace {

void appendProblem(const LoanError& error, std::string& out) {
    // The numbers are a few digits: their texts fit in the string itself and take no memory.
    std::visit(Overloaded{
                   [&](const FatalFault& fatal) {
                       out += errorText(error);
                       out += " in line ";
                       out += std::to_string(fatal.step);
                   },
                   [&](const InvalidMonth& month) {
                       out += "invalid month (";
                       out += std::to_string(month.beeps);
                       out += month.beeps == 1 ? " beep)" : " beeps)";
                   },
                   [&](const FieldCount& count) {
                       out += "wrong number of fields: ";
                       out += std::to_string(count.fields);
                       out += " (amount, rate, term, month and year, separated by tabs)";
                   },
                   [&](const EndlessSchedule&) {
                       // The same limit as endlessCount in LoanOutcome.cpp, typed out here, so the
                       // two must change together.
                       out += "endless schedule: payment numbers stop growing at 16777216";
                   },
                   [&](const auto&) { out += errorText(error); },
               },
               error);
}

} // namespace

std::string describeProblem(const LoanError& error) {
    std::string text;
    appendProblem(error, text);
    return text;
}

// Two beeps give "month: invalid month (2 beeps)". A fatal fault, an endless schedule or a wrong
// field count has no field and gets no prefix. What `out` already holds is kept.
void appendErrorDescription(const LoanError& error, std::string& out) {
    const std::string_view field = errorField(error);
    if (!field.empty()) {
        out += field;
        out += ": ";
    }
    appendProblem(error, out);
}

std::string describeError(const LoanError& error) {
    std::string text;
    appendErrorDescription(error, text);
    return text;
}

} // namespace amort
