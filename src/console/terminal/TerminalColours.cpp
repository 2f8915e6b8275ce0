#include "console/terminal/TerminalColours.h"

#include <array>

namespace amort {

namespace {

// The PC numbers its colours blue = 1, red = 4; the terminal red = 1, blue = 4.
constexpr std::array<short, 8> PC_TO_TERMINAL = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int BRIGHT = 8;
constexpr int SIXTEEN = 16;
constexpr int EIGHT = 8;
// In 8 colours pair 0 is the terminal's white on black, which is PC light grey on black; the pair
// numbers are turned round so that this combination falls on 0 and the other 63 on 1..63.
constexpr int LIGHT_GREY_ON_BLACK = 7 * EIGHT;
constexpr int EIGHT_BY_EIGHT = EIGHT * EIGHT;

constexpr std::uint8_t FOREGROUND_BITS = 0x0f;
constexpr int BACKGROUND_SHIFT = 4;
constexpr std::uint8_t BACKGROUND_BITS = 0x07;
constexpr std::uint8_t BLINK_BIT = 0x80;

short pairOf(int foreground, int background, ColourDepth depth) {
    if (depth == ColourDepth::sixteen) {
        return static_cast<short>(1 + foreground * SIXTEEN + background);
    }
    const int index = (foreground % EIGHT) * EIGHT + background % EIGHT;
    return static_cast<short>((index - LIGHT_GREY_ON_BLACK + EIGHT_BY_EIGHT) % EIGHT_BY_EIGHT);
}

} // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int pairs) {
    if (!hasColours || colours < EIGHT || pairs < EIGHT_BY_EIGHT) {
        return ColourDepth::none;
    }
    if (colours >= SIXTEEN && pairs > SIXTEEN * SIXTEEN) {
        return ColourDepth::sixteen;
    }
    return ColourDepth::eight;
}

short terminalColour(int pcColour, ColourDepth depth) {
    const short base = PC_TO_TERMINAL[pcColour % EIGHT];
    if (depth == ColourDepth::sixteen && pcColour % SIXTEEN >= BRIGHT) {
        return static_cast<short>(base + BRIGHT);
    }
    return base;
}

int pairCount(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::sixteen:
        return SIXTEEN * SIXTEEN;
    case ColourDepth::eight:
        return EIGHT_BY_EIGHT - 1;
    case ColourDepth::none:
        return 0;
    }
    return 0;
}

PairColours pairColours(int pair, ColourDepth depth) {
    if (depth == ColourDepth::sixteen) {
        const int index = pair - 1;
        return {terminalColour(index / SIXTEEN, depth), terminalColour(index % SIXTEEN, depth)};
    }
    const int index = (pair + LIGHT_GREY_ON_BLACK) % EIGHT_BY_EIGHT;
    return {terminalColour(index / EIGHT, depth), terminalColour(index % EIGHT, depth)};
}

CellStyle styleOf(std::uint8_t attribute, ColourDepth depth) {
    const int foreground = attribute & FOREGROUND_BITS;
    const int background = (attribute >> BACKGROUND_SHIFT) & BACKGROUND_BITS;
    CellStyle style;
    style.blink = (attribute & BLINK_BIT) != 0;
    if (depth == ColourDepth::none) {
        style.bold = foreground >= BRIGHT;
        style.reverse = background != 0;
        return style;
    }
    style.pair = pairOf(foreground, background, depth);
    style.bold = depth == ColourDepth::eight && foreground >= BRIGHT;
    return style;
}

CellStyle borderStyle(int border, ColourDepth depth) {
    CellStyle style;
    if (depth == ColourDepth::none) {
        return style;
    }
    style.pair = pairOf(0, border % SIXTEEN, depth);
    return style;
}

} // namespace amort
