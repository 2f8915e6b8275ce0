/*
 * Converts between code page 437 and Unicode. One function, glyphOf, maps a code to its glyph; at
 * compile time it feeds a table of ready UTF-8 sequences, from which single codes and whole texts
 * are written out. The way back searches only the upper half of the code page, so it is not a full
 * inverse.
 */
#include "console/screen/Cp437.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace amort {

namespace {

// Codes 0..31: blank, then the glyphs the display shows for the control codes.
constexpr std::array<char32_t, 32> lowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr char32_t house = U'\u2302'; // code 127

// Codes 128..255: accented letters, box drawing, blocks, Greek and mathematical signs.
constexpr std::array<char32_t, 128> highGlyphs = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Offset between a code and its index in highGlyphs, used in both directions.
constexpr std::uint8_t firstHighCode = 128;

// UTF-8 of a code point below U+10000, which every glyph of the code page is.
struct Utf8Glyph {
    // Not null-terminated: a three-byte glyph fills the array, so readers must go by the length.
    std::array<char, 3> bytes{};
    std::size_t length = 0;
};

// Each test relies on the ones before it, and the last index is valid only for codes up to 255.
// Codes 32 to 126 need no table because Unicode gives them the same numbers.
constexpr char32_t glyphOf(std::size_t code) {
    if (code < lowGlyphs.size()) {
        return lowGlyphs[code];
    }
    if (code < deleteCode) {
        return static_cast<char32_t>(code);
    }
    if (code == deleteCode) {
        return house;
    }
    return highGlyphs[code - firstHighCode];
}

// The lead byte carries the length mark and the top bits, each following byte six more bits.
// U+00C7 takes two bytes, C3 87; the house, U+2302, takes three: 2 gives E2, 0C gives 8C and 02
// gives 82. Code points from U+10000 on would need a fourth byte and must not be passed.
constexpr Utf8Glyph utf8Of(char32_t codePoint) {
    Utf8Glyph glyph;
    if (codePoint < 0x80) {
        glyph.bytes = {static_cast<char>(codePoint)};
        glyph.length = 1;
    } else if (codePoint < 0x800) {
        glyph.bytes = {static_cast<char>(0xc0 | (codePoint >> 6)),
                       static_cast<char>(0x80 | (codePoint & 0x3f))};
        glyph.length = 2;
    } else {
        glyph.bytes = {static_cast<char>(0xe0 | (codePoint >> 12)),
                       static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f)),
                       static_cast<char>(0x80 | (codePoint & 0x3f))};
        glyph.length = 3;
    }
    return glyph;
}

// Every code's glyph already encoded: the writers of amort-schedule show texts through it.
constexpr std::array<Utf8Glyph, 256> utf8Glyphs = [] {
    std::array<Utf8Glyph, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = utf8Of(glyphOf(code));
    }
    return table;
}();

} // namespace

void appendCp437Utf8(std::uint8_t code, std::string& out) {
    // The table has 256 entries, so no value of the eight-bit code can fall outside it.
    const Utf8Glyph& glyph = utf8Glyphs[code];
    out.append(glyph.bytes.data(), glyph.length);
}

std::string cp437ToUtf8(std::string_view codes) {
    std::string out;
    // Three bytes is the longest glyph, so the string never has to grow during the loop.
    out.reserve(codes.size() * 3);
    for (const char code : codes) {
        appendCp437Utf8(static_cast<std::uint8_t>(code), out);
    }
    return out;
}

char32_t cp437Glyph(std::uint8_t code) {
    return glyphOf(code);
}

std::optional<std::uint8_t> cp437Code(char32_t codePoint) {
    // Typed control characters pass through as their own codes here. Code 127 does not: it fails
    // this test, is not among the high glyphs and gives nullopt, as does the house.
    if (codePoint < deleteCode) {
        return static_cast<std::uint8_t>(codePoint);
    }
    const auto* found = std::find(highGlyphs.begin(), highGlyphs.end(), codePoint);
    if (found == highGlyphs.end()) {
        return std::nullopt;
    }
    // The position in the table gives the code: U+00FC stands at index 1, so it becomes 129.
    return static_cast<std::uint8_t>(firstHighCode + std::distance(highGlyphs.begin(), found));
}

} // namespace amort
