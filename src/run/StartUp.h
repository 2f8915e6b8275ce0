#pragma once

#include "console/Console.h"
#include "console/screen/ColourScheme.h"

namespace amort {

// The two colour sets of the display question.
inline constexpr ColourScheme colourMonitorColours{1, 2, 4, 5, 7, 11, 14};
inline constexpr ColourScheme monochromeColours{0, 7, 7, 7, 7, 7, 15};

// The first steps of a run: text mode, the wait for Caps Lock, the display question, and the
// first colours (red on blue with a blue border). Returns the colour set the answer chose.
ColourScheme startUp(Console& console);

} // namespace amort
