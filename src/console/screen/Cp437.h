#pragma once

#include "console/screen/ControlCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

// The code after the printable ASCII ones; its glyph is a house.
inline constexpr std::uint8_t deleteCode = 127;

// Printable ASCII, 32 to 126: the codes whose glyph is the ASCII character itself, so that UTF-8
// has them as the one byte they are. Every other code is a control code or a glyph of its own.
constexpr bool isPrintableAscii(char code) {
    const auto byte = static_cast<std::uint8_t>(code);
    return byte >= controlCodes::firstPrintable && byte < deleteCode;
}

// The glyph of a character code as the PC text display draws it, as a Unicode code point. Every
// one of the 256 codes has a printable glyph, the control codes 1..31 and 127 included (smiley,
// hearts, arrows, ...), so a text shown through this table never sends a control byte to the
// terminal. Code 0 is a blank and 255 a no-break space, as the display shows them.
char32_t cp437Glyph(std::uint8_t code);

// The code of a typed character: ASCII as itself, the glyphs of codes 128..255 as their codes;
// nullopt for a character the code page has no code for. The glyphs of the control codes are not
// taken back: typing a smiley must not act as Ctrl-A.
std::optional<std::uint8_t> cp437Code(char32_t codePoint);

// The glyph of one code appended to `out` in UTF-8 (one to three bytes).
void appendCp437Utf8(std::uint8_t code, std::string& out);
// The glyphs of a text's codes, encoded in UTF-8.
std::string cp437ToUtf8(std::string_view codes);

} // namespace amort
