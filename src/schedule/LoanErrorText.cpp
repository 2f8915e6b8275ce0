#include "schedule/LoanErrorText.h"

#include "schedule/Overloaded.h"

namespace amort {

namespace {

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

KindTexts textsOf(const LoanError& error) {
    return std::visit([](const auto& kind) { return textsOf(kind); }, error);
}

} // namespace

std::string_view errorText(const LoanError& error) {
    if (const auto* fatal = std::get_if<FatalFault>(&error)) {
        return faultMessage(fatal->fault);
    }
    return textsOf(error).text;
}

std::string_view errorKindName(const LoanError& error) {
    return textsOf(error).name;
}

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
                              return ErrorDetail{"field", std::string(errorField(error)), false};
                          },
                      },
                      error);
}

std::string describeProblem(const LoanError& error) {
    return std::visit(
        Overloaded{
            [&error](const FatalFault& fatal) {
                return std::string(errorText(error)) + " in line " + std::to_string(fatal.step);
            },
            [](const InvalidMonth& month) {
                return "invalid month (" + std::to_string(month.beeps) +
                       (month.beeps == 1 ? " beep)" : " beeps)");
            },
            [](const FieldCount& count) {
                return "wrong number of fields: " + std::to_string(count.fields) +
                       " (amount, rate, term, month and year, separated by tabs)";
            },
            [](const EndlessSchedule&) {
                return std::string("endless schedule: payment numbers stop growing at 16777216");
            },
            [&error](const auto&) { return std::string(errorText(error)); },
        },
        error);
}

std::string describeError(const LoanError& error) {
    const std::string_view field = errorField(error);
    if (field.empty()) {
        return describeProblem(error);
    }
    return std::string(field) + ": " + describeProblem(error);
}

} // namespace amort
