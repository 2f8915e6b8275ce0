/*
 * Keeps a grid of cells, a cursor and colours, and changes them as character codes arrive.
 * writeText settles the fit once, then sends tabs to expandTab and other codes to putChar, which
 * acts on a control code or has writeGlyph store a cell and step the cursor. Stepping past column
 * 80 goes through endLine, which scrolls when the cursor is already on row 24 or 25. Glyphs and
 * blanks take the colours current when they are written, so a later colour change leaves existing
 * cells alone.
 */
#include "console/screen/TextScreen.h"

#include "console/screen/ControlCodes.h"
#include "numeric/Fault.h"

#include <stdexcept>
#include <string>

namespace amort {

namespace {

constexpr int lastScrollRow = 24; // row 25 stays out of the scroll
constexpr int tabWidth = 8;
constexpr int blank = ' ';

// The codes putChar acts on instead of showing their glyph.
constexpr int bellCode = 7;
constexpr int cursorRightCode = 28;
constexpr int cursorLeftCode = 29;
constexpr int tabCode = 9;

constexpr int startForeground = 7;

void requireRange(int value, int low, int high) {
    if (value < low || value > high) {
        throw Fault{FaultKind::illegalFunctionCall};
    }
}

// Row by row from 0: row 2, column 1 is 80, and row 25, column 80 is 1999.
int cellIndex(int row, int column) {
    return (row - 1) * TextScreen::columns + (column - 1);
}

} // namespace

TextScreen::TextScreen() = default;

void TextScreen::resetMode() {
    foreground_ = startForeground;
    background_ = 0;
    border_ = 0;
    // Last, because the blanks are filled with the colours just reset.
    clearScreen();
}

// The terminal's own mode counts as a different mode from the 80 x 25 text mode without colour
// burst, so the first selection switches (and blanks) and later ones change nothing.
void TextScreen::selectTextMode() {
    if (textModeSelected_) {
        return;
    }
    textModeSelected_ = true;
    resetMode();
}

void TextScreen::restoreStartMode() {
    if (!textModeSelected_) {
        return;
    }
    textModeSelected_ = false;
    resetMode();
}

void TextScreen::clearScreen() {
    blankRows(1, rows);
    cursorRow_ = 1;
    cursorColumn_ = 1;
}

void TextScreen::moveCursor(int row) {
    moveCursor(row, cursorColumn_);
}

void TextScreen::moveCursor(int row, int column) {
    requireRange(row, 1, rows);
    requireRange(column, 1, columns);
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TextScreen::setColours(int foreground) {
    setColours(foreground, background_, border_);
}

void TextScreen::setColours(int foreground, int background) {
    setColours(foreground, background, border_);
}

void TextScreen::setColours(int foreground, int background, int border) {
    // All three are checked before the first assignment, so a bad border cannot leave a new
    // foreground behind.
    requireRange(foreground, 0, 31);
    requireRange(background, 0, 15);
    requireRange(border, 0, 15);
    foreground_ = foreground;
    background_ = background;
    border_ = border;
}

// Foreground 20 on background 9 gives 4 + 16 * 1 + 128 = 148. The background's upper half folds
// onto 0 to 7 here and shows only in displayedBorder.
std::uint8_t TextScreen::attribute() const {
    const int blink = foreground_ >= 16 ? 128 : 0;
    return static_cast<std::uint8_t>(foreground_ % 16 + 16 * (background_ % 8) + blink);
}

void TextScreen::writeText(const Text& text, Fit fit) {
    // Decided once for the whole text, with a tab counted as one code; text that still reaches the
    // end of the line wraps in cursorRight.
    if (startsNewLine(fit, cursorColumn_, text.length(), columns)) {
        endLine();
    }
    for (int i = 0; i < text.length(); ++i) {
        if (text.code(i) == tabCode) {
            expandTab();
        } else {
            putChar(text.code(i));
        }
    }
}

// At least one blank, then on to the next tab stop (9, 17, ..., 73) or the end of the line.
void TextScreen::expandTab() {
    do {
        // Written before the test, so a tab at column 9 goes on to 17. At column 80 the one blank
        // wraps to column 1, which ends the loop.
        putChar(blank);
    } while (cursorColumn_ != 1 && (cursorColumn_ - 1) % tabWidth != 0);
}

void TextScreen::endLine() {
    cursorColumn_ = 1;
    // Row 25 is not below 24 either, so a line ended there scrolls too and puts the cursor back on
    // row 24.
    if (cursorRow_ < lastScrollRow) {
        ++cursorRow_;
        return;
    }
    scrollUp();
    cursorRow_ = lastScrollRow;
}

void TextScreen::tabTo(int column) {
    const int target = tabTarget(column, columns);
    if (cursorColumn_ > target) {
        endLine();
    }
    // The gap is overwritten with blanks in the current colours, not skipped; a cursor already on
    // the target writes nothing.
    while (cursorColumn_ < target) {
        putChar(blank);
    }
}

void TextScreen::putChar(int code) {
    requireRange(code, 0, 255);
    switch (code) {
    case bellCode:
        if (bell_) {
            bell_();
        }
        break;
    case controlCodes::lineFeed:
    case controlCodes::carriageReturn:
        endLine();
        break;
    case controlCodes::formFeed:
        clearScreen();
        break;
    case cursorRightCode:
        cursorRight();
        break;
    case cursorLeftCode:
        cursorLeft();
        break;
    default:
        writeGlyph(code);
        break;
    }
}

void TextScreen::writeGlyph(int code) {
    cellAt(cursorRow_, cursorColumn_) = Cell{static_cast<std::uint8_t>(code), attribute()};
    // Moves only after the cell is stored, since this step may scroll: a glyph at row 24, column
    // 80 ends up in row 23.
    cursorRight();
}

void TextScreen::cursorRight() {
    if (cursorColumn_ == columns) {
        endLine();
    } else {
        ++cursorColumn_;
    }
}

// Steps back over the line start to column 80 of the row above; at row 1, column 1 the cursor
// stays.
void TextScreen::cursorLeft() {
    if (cursorColumn_ > 1) {
        --cursorColumn_;
    } else if (cursorRow_ > 1) {
        --cursorRow_;
        cursorColumn_ = columns;
    }
}

void TextScreen::scrollUp() {
    // Top to bottom, so each row is copied up before it is overwritten itself.
    for (int row = 1; row < lastScrollRow; ++row) {
        for (int column = 1; column <= columns; ++column) {
            cellAt(row, column) = cellAt(row + 1, column);
        }
    }
    blankRows(lastScrollRow, lastScrollRow);
    ++scrollCount_;
}

void TextScreen::blankRows(int firstRow, int lastRow) {
    const Cell blankCell{blank, attribute()};
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= columns; ++column) {
            cellAt(row, column) = blankCell;
        }
    }
}

Cell& TextScreen::cellAt(int row, int column) {
    return cells_.at(cellIndex(row, column));
}

const Cell& TextScreen::cell(int row, int column) const {
    // Row and column are checked separately because column 81 of row 1 would give index 80, a
    // valid cell of row 2.
    if (row < 1 || row > rows || column < 1 || column > columns) {
        throw std::out_of_range("no such screen cell");
    }
    return cells_[cellIndex(row, column)];
}

Text TextScreen::rowText(int row) const {
    std::string codes;
    codes.reserve(columns);
    for (int column = 1; column <= columns; ++column) {
        codes.push_back(static_cast<char>(cell(row, column).code));
    }
    return Text(codes);
}

} // namespace amort
