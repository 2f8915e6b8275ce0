#pragma once

#include "console/screen/TextScreen.h"

#include <string>

namespace amort {

// The screen as plain lines for the terminal's normal screen once full-screen mode is over: the
// rows from the first that holds anything down to the cursor row, each without its trailing
// blanks and ended by a line feed, in UTF-8 glyphs (so no control byte from a cell gets out).
// Empty when those rows are all blank.
std::string screenTranscript(const TextScreen& screen);

} // namespace amort
