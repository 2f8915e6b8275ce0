/*
 * Draws a framed title and holds it until a key comes. The text lines come from a table that gives
 * each its place and the ColourScheme member to use, so the same table serves either colour set.
 * The frame is drawn before any colour is chosen here, in the colours the caller left in force.
 */
#include "run/TitleScreen.h"

#include <array>

namespace amort {

namespace {

// The double-line box, code page 437.
constexpr int topLeft = 201;
constexpr int horizontal = 205;
constexpr int topRight = 187;
constexpr int vertical = 186;
constexpr int bottomLeft = 200;
constexpr int bottomRight = 188;
constexpr int boxTop = 7;
constexpr int boxBottom = 15;
constexpr int boxLeft = 25;
constexpr int boxRight = 55;
// The columns between the two corners: 55 - 25 - 1 = 29, columns 26 to 54.
constexpr int boxInsideWidth = boxRight - boxLeft - 1;

struct TitleLine {
    int row;
    int column;
    // A pointer to member, not a colour number: it is looked up in the scheme at drawing time,
    // which lets the table be constexpr.
    int ColourScheme::*colour;
    const char* text;
};
// Places must stay inside the box, rows 8 to 14 and columns 26 to 54. The first text has 21
// characters from column 30, so it ends at 50 with four columns free on each side.
constexpr std::array<TitleLine, 3> titleLines = {{
    {9, 30, &ColourScheme::yellow, "AMORTIZATION SCHEDULE"},
    {11, 33, &ColourScheme::lightCyan, "By Wrenfeldtor"},
    {13, 30, &ColourScheme::yellow, "Version 4..April 1986"},
}};

constexpr const char* keyPrompt = "PRESS <ANY KEY> TO CONTINUE";
constexpr int keyPromptRow = 20;
constexpr int keyPromptColumn = 27;

void writeBoxEdge(Console& console, int row, int left, int right) {
    console.moveCursor(row, boxLeft);
    console.writeText(charText(left));
    console.writeText(repeatChar(boxInsideWidth, horizontal));
    console.writeText(charText(right));
}

void drawBox(Console& console) {
    writeBoxEdge(console, boxTop, topLeft, topRight);
    // Rows 8 to 14 get the two sides; rows 7 and 15 belong to the edges with the corners.
    for (int row = boxTop + 1; row < boxBottom; ++row) {
        console.moveCursor(row, boxLeft);
        console.writeText(charText(vertical));
        console.moveCursor(row, boxRight);
        console.writeText(charText(vertical));
    }
    writeBoxEdge(console, boxBottom, bottomLeft, bottomRight);
}

// The key itself is not looked at; the prompt is rewritten on every empty poll.
void waitForAnyKey(Console& console) {
    for (;;) {
        console.moveCursor(keyPromptRow, keyPromptColumn);
        console.writeText(keyPrompt);
        console.endLine();
        if (!console.pollKey().empty()) {
            return;
        }
    }
}

} // namespace

void showTitleScreen(Console& console, const ColourScheme& colours) {
    console.clearScreen();
    drawBox(console);
    for (const TitleLine& line : titleLines) {
        console.setColours(colours.*line.colour);
        console.moveCursor(line.row, line.column);
        console.writeText(line.text);
        console.endLine();
    }
    console.setColours(colours.magenta);
    waitForAnyKey(console);
    console.setColours(colours.white);
}

} // namespace amort
