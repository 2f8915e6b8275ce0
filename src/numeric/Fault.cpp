/*
 * Maps each fault kind to its fixed text; the views point at string literals, so they stay valid
 * for the whole run.
 */
#include "numeric/Fault.h"

namespace amort {

std::string_view faultMessage(FaultKind kind) {
    switch (kind) {
    case FaultKind::illegalFunctionCall:
        return "Illegal function call";
    case FaultKind::overflow:
        return "Overflow";
    case FaultKind::divisionByZero:
        return "Division by zero";
    case FaultKind::deviceTimeout:
        return "Device Timeout";
    case FaultKind::deviceFault:
        return "Device Fault";
    case FaultKind::outOfPaper:
        return "Out of Paper";
    case FaultKind::deviceUnavailable:
        return "Device Unavailable";
    }
    // Reached only by a value outside the enumerators, which still gets a message.
    return "Illegal function call";
}

} // namespace amort
