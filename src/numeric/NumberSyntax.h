#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace amort {

// What the number syntax read at the start of a text: the value is
// (negative ? -1 : 1) * digits * 10^decimalExponent.
struct ScannedNumber {
    bool negative = false;
    std::uint64_t digits = 0; // N, up to 19 decimal digits
    // Digits beyond the 19 that N takes in were not all 0: N stands for a slightly larger value.
    bool inexact = false;
    int decimalExponent = 0;
    // The index just past the last character the syntax read.
    std::size_t end = 0;
};

// Reads the number at the start of `text`: spacing anywhere, an &-number (&H, &O, &) or a sign,
// digits with one point, then a type mark or an exponent. Never reads beyond the text, which is
// the bytes of a Text (at most Text::maxLength, so the counts of digits stay small). Fault
// overflow for an &-number of more than 16 bits.
ScannedNumber scanNumber(std::string_view text);

// Blanks, tabs and line feeds, the spacing the syntax skips anywhere.
bool isSpacing(char c);
// True when only spacing follows index `from` of `text`.
bool onlySpacingFrom(std::string_view text, std::size_t from);

} // namespace amort
