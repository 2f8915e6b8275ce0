#pragma once

#include <cstdint>

// The control codes that the screen and the printer act on, named once. Every other code below
// firstPrintable is shown as its code page 437 glyph. The keyboard's codes are in Key.h.
namespace amort::controlCodes {

inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t formFeed = 12;
inline constexpr std::uint8_t carriageReturn = 13;
inline constexpr std::uint8_t escape = 27; // the printer's commands start with it
inline constexpr std::uint8_t firstPrintable = 32;

} // namespace amort::controlCodes
