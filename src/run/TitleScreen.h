#pragma once

#include "console/Console.h"
#include "console/screen/ColourScheme.h"

namespace amort {

// The title box, shown once per run; returns after any key, with white in force.
void showTitleScreen(Console& console, const ColourScheme& colours);

} // namespace amort
