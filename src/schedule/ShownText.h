#pragma once

#include "numeric/Text.h"

#include <string>
#include <string_view>

namespace amort {

// A text as the screen shows it, in UTF-8: every code as its code page 437 glyph, so that no
// control byte of a typed answer reaches a terminal or a file. The listing's own lines keep their
// line ends.
enum class LineEnds { asGlyphs, keep };
std::string shownText(const Text& text, LineEnds lineEnds = LineEnds::asGlyphs);
std::string shownText(std::string_view bytes, LineEnds lineEnds = LineEnds::asGlyphs);
// The same, appended to `out`.
void appendShown(std::string_view codes, std::string& out, LineEnds lineEnds);

// A loan's id as the records carry it: UTF-8 without control characters as it is, anything else
// shown code by code as above, so that a record is always clean UTF-8.
std::string shownId(std::string_view id);

} // namespace amort
