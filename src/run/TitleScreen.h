#pragma once

#include "console/ColourScheme.h"
#include "console/Console.h"

namespace amort {

// The title box, shown once per run; returns after any key, with white in force.
void showTitleScreen(Console& console, const ColourScheme& colours);

} // namespace amort
