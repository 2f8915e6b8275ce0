#pragma once

namespace amort {

// Whether writeText applies the fit rule (a text that does not fit in the rest of the line starts
// on a new line). Money figures are written without it.
enum class Fit { apply, none };

// The rules of writeText and tabTo that the screen, the printer and the figures' screen lines
// share, on a line of `width` columns counted from 1.

// The fit rule: whether a text of `length` characters written at `column` starts on a new line
// first. A line that has nothing on it yet is never ended for it, however long the text.
constexpr bool startsNewLine(Fit fit, int column, int length, int width) {
    return fit == Fit::apply && column > 1 && length > width + 1 - column;
}

// The column tabTo(column) goes to: below 1 it is column 1, beyond the line it wraps round.
constexpr int tabTarget(int column, int width) {
    return (column < 1 ? 0 : (column - 1) % width) + 1;
}

static_assert(tabTarget(-5, 80) == 1 && tabTarget(0, 80) == 1 && tabTarget(80, 80) == 80);
static_assert(tabTarget(81, 80) == 1 && tabTarget(83, 80) == 3);
static_assert(!startsNewLine(Fit::apply, 1, 81, 80) && startsNewLine(Fit::apply, 71, 11, 80));
static_assert(!startsNewLine(Fit::apply, 71, 10, 80) && !startsNewLine(Fit::none, 71, 11, 80));

} // namespace amort
