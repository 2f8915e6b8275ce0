#pragma once

#include <cstdint>

namespace amort {

// How many colours the terminal can show, and so how the PC's 16 foreground colours reach it.
enum class ColourDepth {
    none,    // monochrome: bright as bold, a coloured background as reverse video
    eight,   // 8 colours: the bright foregrounds 8..15 as bold over 0..7
    sixteen, // 16 colours or more, with a pair for every foreground and background
};

// The depth a terminal with `colours` colours and `pairs` colour pairs supports.
ColourDepth colourDepthFor(bool hasColours, int colours, int pairs);

// The terminal's colour number for a PC colour 0..15 (the two number the primaries differently).
short terminalColour(int pcColour, ColourDepth depth);

// How one cell attribute (or a margin of one colour) looks on the terminal.
struct CellStyle {
    short pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The colour pairs the terminal is given: pair numbers 1..pairCount(depth), pair 0 being the
// terminal's own white on black.
struct PairColours {
    short foreground = 0;
    short background = 0;
};
int pairCount(ColourDepth depth);
PairColours pairColours(int pair, ColourDepth depth);

// The style of a cell attribute: bits 0-3 foreground, 4-6 background, 7 blink.
CellStyle styleOf(std::uint8_t attribute, ColourDepth depth);
// The style of the margin around the screen in the border colour (0..31; as background only
// its colour counts, 0..15, or 0..7 where the terminal has 8 colours).
CellStyle borderStyle(int border, ColourDepth depth);

} // namespace amort
