/*
 * Turns the difference between two text screens into the escape sequences that bring an xterm.js
 * terminal from one to the other. screenUpdate walks the rows, drawRow appends the changed cells,
 * and placeCursor ends the output; the helpers append to one string passed by reference. No state
 * is kept between calls, so `before` has to be the screen the terminal really shows.
 */
#include "console/browser/BrowserScreen.h"

#include "console/screen/Cp437.h"

#include <array>
#include <cstdio>

namespace amort {

namespace {

// The index is the colour number in an attribute: a foreground can take all sixteen, a background
// only the first eight, its mask being three bits.
constexpr std::array<RgbColour, 16> pcPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xaa},
    {0x00, 0xaa, 0x00},
    {0x00, 0xaa, 0xaa},
    {0xaa, 0x00, 0x00},
    {0xaa, 0x00, 0xaa},
    {0xaa, 0x55, 0x00},
    {0xaa, 0xaa, 0xaa},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xff},
    {0x55, 0xff, 0x55},
    {0x55, 0xff, 0xff},
    {0xff, 0x55, 0x55},
    {0xff, 0x55, 0xff},
    {0xff, 0xff, 0x55},
    {0xff, 0xff, 0xff},
}};

constexpr std::uint8_t foregroundBits = 0x0f;
constexpr int backgroundShift = 4;
constexpr std::uint8_t backgroundBits = 0x07;
constexpr std::uint8_t blinkBit = 0x80;

// DECSCUSR: the cursor's shape (1 blinking block, 3 blinking underline).
constexpr const char* blinkingBlock = "\x1b[1 q";
constexpr const char* blinkingUnderline = "\x1b[3 q";
constexpr const char* hideCursor = "\x1b[?25l";
constexpr const char* showCursor = "\x1b[?25h";

void appendNumber(std::string& out, int number) {
    out += std::to_string(number);
}

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

void appendRgb(std::string& out, RgbColour colour) {
    appendNumber(out, colour.red);
    out += ';';
    appendNumber(out, colour.green);
    out += ';';
    appendNumber(out, colour.blue);
}

// SGR for one attribute: bits 0-3 the foreground, 4-6 the background, 7 blink.
void setAttribute(std::string& out, std::uint8_t attribute) {
    // The leading 0 resets the attributes, without which the blink of an earlier cell would go on.
    // Attribute 0x1e is foreground 14 on background 1: 255;255;85 on 0;0;170.
    out += "\x1b[0;38;2;";
    appendRgb(out, pcColour(attribute & foregroundBits));
    out += ";48;2;";
    appendRgb(out, pcColour((attribute >> backgroundShift) & backgroundBits));
    if ((attribute & blinkBit) != 0) {
        out += ";5";
    }
    out += 'm';
}

bool sameCursor(const TextScreen& a, const TextScreen& b) {
    return a.cursorVisible() == b.cursorVisible() && a.cursorShape() == b.cursorShape() &&
           a.cursor() == b.cursor();
}

void placeCursor(std::string& out, const TextScreen& screen) {
    if (!screen.cursorVisible()) {
        out += hideCursor;
        return;
    }
    out += screen.cursorShape() == CursorShape::insert ? blinkingBlock : blinkingUnderline;
    // Moved before it is shown, so that it does not appear at its old place first.
    moveTo(out, screen.cursorRow(), screen.cursorColumn());
    out += showCursor;
}

// The changed cells of one row, a run of them after one cursor move.
void drawRow(std::string& out, const TextScreen* before, const TextScreen& now, int row,
             int& lastAttribute) {
    bool inRun = false;
    for (int column = 1; column <= TextScreen::columns; ++column) {
        const Cell& cell = now.cell(row, column);
        // The terminal's cursor does not advance over a skipped cell, so the next changed cell
        // needs a move of its own.
        if (before != nullptr && before->cell(row, column) == cell) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            moveTo(out, row, column);
            inRun = true;
        }
        if (cell.attribute != lastAttribute) {
            setAttribute(out, cell.attribute);
            lastAttribute = cell.attribute;
        }
        appendCp437Utf8(cell.code, out);
    }
}

} // namespace

RgbColour pcColour(int colour) {
    return pcPalette[static_cast<std::size_t>(colour) % pcPalette.size()];
}

std::string cssColour(RgbColour colour) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text.data();
}

std::string screenUpdate(const TextScreen* before, const TextScreen& now) {
    std::string out;
    // No attribute (0 to 255) equals -1, so the first cell drawn sets its colours; after that the
    // value carries over from row to row.
    int lastAttribute = -1;
    if (before == nullptr || !before->sameCells(now)) {
        for (int row = 1; row <= TextScreen::rows; ++row) {
            drawRow(out, before, now, row, lastAttribute);
        }
    }
    // Drawing cells moves the terminal's cursor, so it is put back after any drawing, even when
    // its own place is unchanged. With no difference at all the result is empty.
    if (!out.empty() || before == nullptr || !sameCursor(*before, now)) {
        placeCursor(out, now);
    }
    return out;
}

} // namespace amort
