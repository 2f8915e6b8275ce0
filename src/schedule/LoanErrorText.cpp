#include "schedule/LoanErrorText.h"

namespace amort {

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
