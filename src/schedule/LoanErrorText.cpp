#include "schedule/LoanErrorText.h"

#include <algorithm>
#include <array>

namespace amort {

namespace {

struct KindTexts {
    LoanError::Kind kind;
    std::string_view name;
    std::string_view text; // empty for a fault of a step, which has its fault's message
};

const std::array<KindTexts, 7> kindTexts = {{
    {LoanError::Kind::refused, "refused", "?Redo from start"},
    {LoanError::Kind::overflow, "overflow", "Overflow"},
    {LoanError::Kind::tooLong, "too_long", "answer too long"},
    {LoanError::Kind::invalidMonth, "invalid_month", "invalid month"},
    {LoanError::Kind::fatal, "fatal", ""},
    {LoanError::Kind::fieldCount, "field_count", "wrong number of fields"},
    {LoanError::Kind::endless, "endless", "endless schedule"},
}};

const KindTexts& textsOf(LoanError::Kind kind) {
    const auto* found = std::find_if(kindTexts.begin(), kindTexts.end(),
                                     [kind](const KindTexts& texts) { return texts.kind == kind; });
    return found == kindTexts.end() ? kindTexts.front() : *found;
}

} // namespace

std::string_view errorText(const LoanError& error) {
    if (error.kind == LoanError::Kind::fatal) {
        return faultMessage(error.fault);
    }
    return textsOf(error.kind).text;
}

std::string_view errorKindName(LoanError::Kind kind) {
    return textsOf(kind).name;
}

ErrorDetail errorDetail(const LoanError& error) {
    switch (error.kind) {
    case LoanError::Kind::invalidMonth:
        return {"beeps", std::to_string(error.beeps), true};
    case LoanError::Kind::fatal:
        return {"line", std::to_string(error.step), true};
    case LoanError::Kind::fieldCount:
        return {"fields", std::to_string(error.fields), true};
    case LoanError::Kind::endless:
        return {};
    case LoanError::Kind::refused:
    case LoanError::Kind::overflow:
    case LoanError::Kind::tooLong:
        break;
    }
    return {"field", std::string(error.field), false};
}

std::string describeProblem(const LoanError& error) {
    switch (error.kind) {
    case LoanError::Kind::fatal:
        return std::string(errorText(error)) + " in line " + std::to_string(error.step);
    case LoanError::Kind::invalidMonth:
        return "invalid month (" + std::to_string(error.beeps) +
               (error.beeps == 1 ? " beep)" : " beeps)");
    case LoanError::Kind::fieldCount:
        return "wrong number of fields: " + std::to_string(error.fields) +
               " (amount, rate, term, month and year, separated by tabs)";
    case LoanError::Kind::endless:
        return "endless schedule: payment numbers stop growing at 16777216";
    case LoanError::Kind::refused:
    case LoanError::Kind::overflow:
    case LoanError::Kind::tooLong:
        break;
    }
    return std::string(errorText(error));
}

std::string describeError(const LoanError& error) {
    if (error.field.empty()) {
        return describeProblem(error);
    }
    return std::string(error.field) + ": " + describeProblem(error);
}

} // namespace amort
