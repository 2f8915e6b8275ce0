#pragma once

#include "numeric/Text.h"

#include <optional>

namespace amort {

// The most characters the line editor takes on one line: no typed answer is longer.
inline constexpr int longestAnswer = 255;

// A typed line taken as a text answer: leading blanks skipped; a double quote starts an answer
// that runs to the next double quote (or the end of the line); otherwise the answer runs to the
// first comma or the end, trailing blanks removed. Nothing (a refused line) when anything but
// blanks follows the answer, a comma included.
std::optional<Text> textAnswer(const Text& line);

} // namespace amort
