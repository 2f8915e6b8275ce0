#include "schedule/ShownText.h"

#include "console/screen/Cp437.h"

#include <cstdint>

namespace amort {

namespace {

// UTF-8 with no control character: a loan id in that form is echoed as it is; any other id is
// shown code by code, like the typed answers, so that the output stays clean UTF-8.
bool isCleanUtf8(std::string_view text) {
    constexpr unsigned char firstC1Lead = 0xC2;
    constexpr unsigned char lastC1Second = 0x9F;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (!isPrintableAscii(text[i])) {
                return false;
            }
            ++i;
            continue;
        }
        // The second byte's range depends on the lead: no overlong forms, no surrogates, nothing
        // beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        if (lead == firstC1Lead && static_cast<unsigned char>(text[i + 1]) <= lastC1Second) {
            return false; // U+0080..U+009F, the second set of control characters
        }
        i += length;
    }
    return true;
}

} // namespace

// Plain ASCII as itself, every other code as its glyph.
void appendShown(std::string_view codes, std::string& out, LineEnds lineEnds) {
    for (const char code : codes) {
        if (isPrintableAscii(code) || (code == '\n' && lineEnds == LineEnds::keep)) {
            out += code;
        } else {
            appendCp437Utf8(static_cast<std::uint8_t>(code), out);
        }
    }
}

std::string shownText(std::string_view bytes, LineEnds lineEnds) {
    std::string shown;
    appendShown(bytes, shown, lineEnds);
    return shown;
}

std::string shownText(const Text& text, LineEnds lineEnds) {
    return shownText(std::string_view(text.bytes()), lineEnds);
}

std::string shownId(std::string_view id) {
    if (isCleanUtf8(id)) {
        return std::string(id);
    }
    return shownText(id);
}

} // namespace amort
