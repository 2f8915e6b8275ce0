/*
 * Turns the PC's colours into what the terminal can show: pair numbers, the two colours behind
 * each pair, and a cell's bold, blink and reverse flags. colourDepthFor picks the depth, and the
 * other functions must be given that same depth, because pairOf and pairColours undo each other
 * only within one depth. Nothing is kept between calls.
 */
#include "console/terminal/TerminalColours.h"

#include <array>

namespace amort {

namespace {

// The PC numbers its colours blue = 1, red = 4; the terminal red = 1, blue = 4.
constexpr std::array<short, 8> pcToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int bright = 8;
constexpr int sixteen = 16;
constexpr int eight = 8;
// In 8 colours pair 0 is the terminal's white on black, which is PC light grey on black; the pair
// numbers are turned round so that this combination falls on 0 and the other 63 on 1..63.
constexpr int lightGreyOnBlack = 7 * eight;
constexpr int eightByEight = eight * eight;

constexpr std::uint8_t foregroundBits = 0x0f;
constexpr int backgroundShift = 4;
constexpr std::uint8_t backgroundBits = 0x07;
constexpr std::uint8_t blinkBit = 0x80;

// With 16 colours yellow on blue (14 on 1) is pair 1 + 224 + 1 = 226. With 8 colours 14 folds to
// 6, the index is 49, and 49 - 56 + 64 gives pair 57.
short pairOf(int foreground, int background, ColourDepth depth) {
    if (depth == ColourDepth::sixteen) {
        return static_cast<short>(1 + foreground * sixteen + background);
    }
    const int index = (foreground % eight) * eight + background % eight;
    return static_cast<short>((index - lightGreyOnBlack + eightByEight) % eightByEight);
}

} // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int pairs) {
    if (!hasColours || colours < eight || pairs < eightByEight) {
        return ColourDepth::none;
    }
    // Pairs 1 to 256 are used beside pair 0, so 256 pairs are one too few and fall back to 8
    // colours.
    if (colours >= sixteen && pairs > sixteen * sixteen) {
        return ColourDepth::sixteen;
    }
    return ColourDepth::eight;
}

short terminalColour(int pcColour, ColourDepth depth) {
    const short base = pcToTerminal[pcColour % eight];
    if (depth == ColourDepth::sixteen && pcColour % sixteen >= bright) {
        return static_cast<short>(base + bright);
    }
    return base;
}

int pairCount(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::sixteen:
        return sixteen * sixteen;
    case ColourDepth::eight:
        return eightByEight - 1;
    case ColourDepth::none:
        return 0;
    }
    return 0;
}

// Undoes pairOf: with 8 colours pair 57 gives (57 + 56) % 64 = 49, which is 6 on 1 in PC numbers
// and 3 on 4 in the terminal's.
PairColours pairColours(int pair, ColourDepth depth) {
    if (depth == ColourDepth::sixteen) {
        const int index = pair - 1;
        return {terminalColour(index / sixteen, depth), terminalColour(index % sixteen, depth)};
    }
    const int index = (pair + lightGreyOnBlack) % eightByEight;
    return {terminalColour(index / eight, depth), terminalColour(index % eight, depth)};
}

CellStyle styleOf(std::uint8_t attribute, ColourDepth depth) {
    const int foreground = attribute & foregroundBits;
    const int background = (attribute >> backgroundShift) & backgroundBits;
    CellStyle style;
    style.blink = (attribute & blinkBit) != 0;
    if (depth == ColourDepth::none) {
        style.bold = foreground >= bright;
        style.reverse = background != 0;
        return style;
    }
    style.pair = pairOf(foreground, background, depth);
    // pairOf has folded 8..15 onto 0..7 here, so bold alone carries the brightness.
    style.bold = depth == ColourDepth::eight && foreground >= bright;
    return style;
}

CellStyle borderStyle(int border, ColourDepth depth) {
    CellStyle style;
    if (depth == ColourDepth::none) {
        return style;
    }
    style.pair = pairOf(0, border % sixteen, depth);
    return style;
}

} // namespace amort
