#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace amort {

// Room for a figure written plainly: "-" and 309 digits of the largest double, the point and two
// decimals, with slack.
inline constexpr std::size_t plainFigureCapacity = 320;
using PlainFigureRoom = std::array<char, plainFigureCapacity>;

// A value written plainly, as std::to_chars writes it fixed to `decimals` places (0 to 2): the
// exact binary value rounded to the nearest, a tie to even, "-" before every value with its sign
// bit set (-0 and -0.001 too). A frame's figure keeps its shown text only where that text is
// not this, so a frame of n rows asks for 5 n of them: the common case, a value of at most 24
// significant bits (every Real) that is no tie, is written here without to_chars' general
// conversion, which costs several times the listing of the row.
std::string_view plainFigure(double value, int decimals, PlainFigureRoom& room);

} // namespace amort
