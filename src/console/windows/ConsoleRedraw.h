#pragma once

#include "console/windows/ConsoleCells.h"

#include <optional>
#include <vector>

namespace amort {

// A rectangle of the window's cells, 0-based, both edges included (the console's SMALL_RECT).
struct ConsoleRegion {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    friend bool operator==(const ConsoleRegion&, const ConsoleRegion&) = default;
};

// The one rectangle to write so that a window `columns` wide that shows `written` shows `now`:
// the smallest one that holds every cell that differs, nothing when none does, and the whole
// window when `written` is not of the same size (nothing written yet, or another window).
// One write per update: on the program's screens (a typed digit, a page of the schedule) the
// rectangle carries at most a fifth more cells than a write per changed row's run would, with
// one call where those take up to 25 (tests/console/windows/console_redraw_screens_test.cpp).
std::optional<ConsoleRegion> changedRegion(const std::vector<ConsoleCell>& written,
                                           const std::vector<ConsoleCell>& now, int columns);

} // namespace amort
