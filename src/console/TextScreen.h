#pragma once

#include <array>
#include <cstdint>

#include "numeric/Text.h"

namespace amort {

// Whether writeText applies the fit rule (a text that does not fit in the rest of the line starts
// on a new line). Money figures are written without it.
enum class Fit { apply, none };

enum class CursorShape { normal, insert };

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
    // Code 7 does nothing here: the console sounds the beep (see Console::putChar).
    void putChar(int code);

    const Cell& cell(int row, int column) const;
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return border_; }
    std::uint8_t attribute() const;
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    void showCursor(bool visible) { cursorVisible_ = visible; }
    void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
    // The characters of one row, columns 1..80, as a text (for tests and reports).
    Text rowText(int row) const;

private:
    std::array<Cell, rows * columns> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
    bool cursorVisible_ = false;
    CursorShape cursorShape_ = CursorShape::normal;
    bool textModeSelected_ = false;
};

} // namespace amort
