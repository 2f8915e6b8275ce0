/*
 * Trims each row to its codes, converts them to UTF-8 and holds blank rows back until a later row
 * has content, so blank rows at the top and bottom drop out.
 */
#include "console/screen/ScreenTranscript.h"

#include "console/screen/Cp437.h"

namespace amort {

namespace {

// A row's codes without trailing blanks (code 0 shows as a blank too).
std::string trimmedRow(const TextScreen& screen, int row) {
    std::string codes;
    for (int column = 1; column <= TextScreen::columns; ++column) {
        codes.push_back(static_cast<char>(screen.cell(row, column).code));
    }
    // The length 2 matters: without it the view would end before the zero byte.
    const auto last = codes.find_last_not_of(std::string_view(" \0", 2));
    codes.resize(last == std::string::npos ? 0 : last + 1);
    return codes;
}

} // namespace

std::string screenTranscript(const TextScreen& screen) {
    std::string lines;
    std::string blankRun;
    for (int row = 1; row <= screen.cursorRow(); ++row) {
        const std::string codes = trimmedRow(screen, row);
        if (codes.empty()) {
            blankRun += lines.empty() ? "" : "\n";
            continue;
        }
        lines += blankRun + cp437ToUtf8(codes) + "\n";
        blankRun.clear();
    }
    return lines;
}

} // namespace amort
