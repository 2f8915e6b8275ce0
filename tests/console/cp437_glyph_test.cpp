/*
 * Checks the mapping between code page 437 and Unicode in both directions, and its UTF-8 form.
 * Known codes pin the glyph table to fixed values, and loops over the codes then check what must
 * hold across it: printable, one cell wide, no repeats. The reverse lookup and the encoder are
 * tested against cp437Glyph, so they rest on those first checks. Tests that ask the C library
 * about characters switch LC_CTYPE to UTF-8 and set it back to "C" at their end, as the locale
 * belongs to the whole process.
 */
#include "console/screen/Cp437.h"

#include <clocale>
#include <cuchar>
#include <cwctype>
#include <gtest/gtest.h>
#include <set>
#include <wchar.h>

namespace amort {
namespace {

struct GlyphCase {
    std::uint8_t code;
    char32_t glyph;
};

constexpr GlyphCase knownGlyphs[] = {
    {201, U'\u2554'}, {205, U'\u2550'}, {187, U'\u2557'}, {186, U'\u2551'}, {200, U'\u255A'},
    {188, U'\u255D'}, {1, U'\u263A'},   {2, U'\u263B'},   {7, U'\u2022'},   {10, U'\u25D9'},
    {13, U'\u266A'},  {27, U'\u2190'},  {31, U'\u25BC'},  {0, U' '},        {32, U' '},
    {65, U'A'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'},
    {219, U'\u2588'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
};

TEST(Cp437Glyph, KnownCodesDrawTheirPcGlyphs) {
    for (const auto& known : knownGlyphs) {
        // The code is cast to int because a std::uint8_t would print as a character.
        EXPECT_EQ(cp437Glyph(known.code), known.glyph) << "code " << int(known.code);
    }
}

// Every code must reach the terminal as one printable character one cell wide: a control code
// or a double-width glyph would break the 80-column grid.
TEST(Cp437Glyph, EveryCodeIsOnePrintableSingleWidthCharacter) {
    // iswprint and wcwidth answer by the current locale, so without a UTF-8 one the glyphs beyond
    // ASCII could not be judged.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        const auto glyph = static_cast<wchar_t>(cp437Glyph(static_cast<std::uint8_t>(code)));
        EXPECT_TRUE(std::iswprint(static_cast<wint_t>(glyph))) << "code " << code;
        EXPECT_EQ(wcwidth(glyph), 1) << "code " << code;
    }
    std::setlocale(LC_CTYPE, "C");
}

// Starts at 33 because codes 0 and 32 both draw a space. Code 255 still counts as distinct, being
// the no-break space.
TEST(Cp437Glyph, CodesAbove32HaveDistinctGlyphs) {
    std::set<char32_t> seen;
    for (int code = 33; code < 256; ++code) {
        EXPECT_TRUE(seen.insert(cp437Glyph(static_cast<std::uint8_t>(code))).second)
            << "code " << code;
    }
}

TEST(Cp437Code, UpperHalfGlyphsComeBackAsTheirCodes) {
    for (int code = 128; code < 256; ++code) {
        const auto back = cp437Code(cp437Glyph(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
}

TEST(Cp437Code, ControlGlyphsAndForeignCharactersHaveNoCode) {
    // U+263A and U+2302 are the glyphs of codes 1 and 127, yet have no way back. U+0080 has the
    // number of a valid code, 128, but is not that code's glyph.
    for (char32_t foreign : {U'\u263A', U'\u2302', U'\u20AC', U'\u4E2D', U'\u0080'}) {
        EXPECT_FALSE(cp437Code(foreign).has_value()) << std::hex << uint32_t(foreign);
    }
}

TEST(Cp437ToUtf8, EncodesBoxAndControlGlyphsWithoutControlBytes) {
    EXPECT_EQ(cp437ToUtf8("\xc9\xcd\xbb"), "\u2554\u2550\u2557");
    // The length is given because the text ends in a zero byte, which a plain C string would drop;
    // code 0 must come out as a space.
    EXPECT_EQ(cp437ToUtf8(std::string_view("A\x01\x07\x1b\x00", 5)), "A\u263A\u2022\u2190 ");
    EXPECT_EQ(cp437ToUtf8("\x9c"), "\u00A3");
}

// The encoded table against the C library's own UTF-8 encoder, code by code.
TEST(Cp437ToUtf8, EveryCodeEncodedAsTheCLibraryEncodesItsGlyph) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        char expected[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t length =
            std::c32rtomb(expected, cp437Glyph(static_cast<std::uint8_t>(code)), &state);
        // The error value has to be caught before it is used as the length of a string below.
        ASSERT_NE(length, static_cast<std::size_t>(-1)) << "code " << code;
        std::string encoded;
        appendCp437Utf8(static_cast<std::uint8_t>(code), encoded);
        EXPECT_EQ(encoded, std::string(expected, length)) << "code " << code;
    }
    std::setlocale(LC_CTYPE, "C");
}

} // namespace
} // namespace amort
