/*
 * Turns a Windows error code into text through the system category, then strips trailing line ends
 * and spaces.
 */
#include "console/windows/printers/SystemMessage.h"

#include <system_error>

namespace amort {

std::string systemMessage(unsigned long error) {
    std::string text = std::system_category().message(static_cast<int>(error));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace amort
