/*
 * Places the fixed-size text screen on a terminal and breaks messages into lines. A layout is
 * computed from the terminal's size and then consulted for each position; one that does not fit
 * shows no position at all.
 */
#include "console/screen/ScreenLayout.h"

#include "console/screen/TextScreen.h"

#include <algorithm>
#include <utility>

namespace amort {

namespace {
constexpr int smallestRows = TextScreen::rows - 1;
} // namespace

ScreenLayout layoutFor(int terminalRows, int terminalColumns) {
    if (terminalRows < smallestRows || terminalColumns < TextScreen::columns) {
        return {};
    }
    const int shownRows = terminalRows < TextScreen::rows ? smallestRows : TextScreen::rows;
    // Spare space is halved, an odd row or column going to the bottom or right: 30 rows by 100
    // columns give top 2 and left 10.
    return {true, (terminalRows - shownRows) / 2, (terminalColumns - TextScreen::columns) / 2,
            shownRows};
}

bool isShown(const ScreenLayout& layout, int row, int column) {
    return layout.fits && row >= 1 && row <= layout.lastRow && column >= 1 &&
           column <= TextScreen::columns;
}

std::vector<std::string> wrapAtWords(std::string_view text, int width) {
    // At least 1, since a width of zero would cut nothing off a long word and the inner loop would
    // not end.
    const auto lineWidth = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        std::string_view word = text.substr(
            start, blank == std::string_view::npos ? text.size() - start : blank - start);
        start = blank == std::string_view::npos ? text.size() : blank + 1;
        // Consecutive blanks give empty words, which skip this loop, so runs of blanks collapse
        // into one.
        while (!word.empty()) {
            const std::size_t used = line.empty() ? 0 : line.size() + 1; // with the blank
            // A full line makes used exceed the width, and the unsigned subtraction would wrap
            // without this test.
            const std::size_t room = used >= lineWidth ? 0 : lineWidth - used;
            if (word.size() <= room) {
                line += line.empty() ? "" : " ";
                line += word;
                break;
            }
            // The word is tried again on an empty line before it is broken: at width 5, "ab
            // abcdefg" becomes "ab", "abcde", "fg".
            if (!line.empty()) {
                lines.push_back(std::exchange(line, {}));
                continue;
            }
            lines.emplace_back(word.substr(0, lineWidth));
            word.remove_prefix(lineWidth);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace amort
