#pragma once

#include "console/screen/Fit.h"
#include "numeric/Text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace amort {

enum class CursorShape { normal, insert };

// A screen position, 1-based.
struct ScreenPosition {
    int row = 1;
    int column = 1;
    friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The 25 x 80 text screen as a pure model: cells (code, attribute), cursor, colours, the fit rule,
// wrapping and the scroll of rows 1 to 24. It knows nothing of terminals. Rows and columns count
// from 1. Range errors throw Fault illegalFunctionCall and leave the screen unchanged.
class TextScreen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    TextScreen();

    void selectTextMode();
    void clearScreen();
    void moveCursor(int row);
    void moveCursor(int row, int column);
    void setColours(int foreground);
    void setColours(int foreground, int background);
    void setColours(int foreground, int background, int border);
    void writeText(const Text& text, Fit fit = Fit::apply);
    void endLine();
    void tabTo(int column);
    // Code 7 writes nothing and leaves the cursor; it calls the bell handler when one is set (the
    // console sets one that sounds the beep, see Console::putChar). A code outside 0..255 is
    // Fault illegalFunctionCall.
    void putChar(int code);
    void setBellHandler(std::function<void()> bell) { bell_ = std::move(bell); }
    // Puts the display back into the mode found at start, as the orderly end does: the switch
    // blanks the screen and puts the cursor at row 1, column 1. Nothing when text mode was never
    // selected.
    void restoreStartMode();

    const Cell& cell(int row, int column) const;
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return border_; }
    // The colour the margin shows: the border, plus 16 when the background is 8 or more.
    int displayedBorder() const { return border_ + (background_ >= 8 ? 16 : 0); }
    std::uint8_t attribute() const;
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    void showCursor(bool visible) { cursorVisible_ = visible; }
    void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
    bool sameCells(const TextScreen& other) const { return cells_ == other.cells_; }
    ScreenPosition cursor() const { return {cursorRow_, cursorColumn_}; }
    // How often rows 1 to 24 have scrolled so far (the line editor follows its field with it).
    long scrollCount() const { return scrollCount_; }
    // The characters of one row, columns 1..80, as a text (for tests and reports).
    Text rowText(int row) const;

private:
    std::array<Cell, static_cast<std::size_t>(rows) * columns> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
    bool cursorVisible_ = false;
    CursorShape cursorShape_ = CursorShape::normal;
    bool textModeSelected_ = false;
    long scrollCount_ = 0;
    std::function<void()> bell_;

    Cell& cellAt(int row, int column);
    void blankRows(int firstRow, int lastRow);
    void scrollUp();
    void writeGlyph(int code);
    void cursorRight();
    void cursorLeft();
    void expandTab();
    void resetMode();
};

} // namespace amort
