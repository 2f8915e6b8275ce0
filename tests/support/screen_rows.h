#pragma once

#include "console/screen/TextScreen.h"

#include <string>

namespace amort {

// A row's text without its trailing blanks.
inline std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The row of the screen without its trailing blanks.
inline std::string trimmed(const TextScreen& screen, int row) {
    return withoutTrailingBlanks(screen.rowText(row).bytes());
}

} // namespace amort
