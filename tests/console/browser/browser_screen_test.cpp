// The screen as xterm.js output: replayed by a small terminal of the test's own, the output of
// an update turns what the terminal showed into the new screen, cell by cell, colours included.
#include "console/browser/BrowserScreen.h"
#include "console/screen/Cp437.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace amort {
namespace {

// What a terminal shows in one cell.
struct ShownCell {
    // The defaults are a blank cell, which is also what an SGR reset returns the pen to. The
    // comparison covers all four fields, so a wrong colour under a space counts as a difference.
    char32_t glyph = U' ';
    RgbColour foreground;
    RgbColour background;
    bool blink = false;
    friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// The part of a terminal the output uses: cursor moves, SGR with 24-bit colours and blink, the
// cursor's shape and visibility, UTF-8 text.
class ReplayTerminal {
public:
    // Cells, pen and cursor carry over from one call to the next, so a second update is drawn on
    // top of what the first one left. Each helper returns the index just past what it consumed,
    // which keeps the loop moving forward.
    void play(const std::string& output) {
        std::size_t i = 0;
        while (i < output.size()) {
            if (output[i] == '\x1b') {
                i = playSequence(output, i);
            } else {
                i = playCharacter(output, i);
            }
        }
    }

    // Rows and columns count from 1, as in the cursor sequences and TextScreen; the array is row
    // by row from 0. On 80 columns, row 2 column 1 is index 80.
    const ShownCell& at(int row, int column) const {
        return cells_.at(static_cast<std::size_t>((row - 1) * TextScreen::columns + column - 1));
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorShown() const { return cursorShown_; }
    int cursorStyle() const { return cursorStyle_; }
    int sequences() const { return sequences_; }

private:
    // Reads one sequence from its escape byte: the bracket, the parameters, then the first byte
    // from '@' to '~', which ends it and says what it does. For "\x1b[9;33H" the parameters are
    // "9;33" and the final byte H moves the cursor to row 9, column 33.
    std::size_t playSequence(const std::string& output, std::size_t start) {
        ++sequences_;
        EXPECT_EQ(output.at(start + 1), '[');
        std::size_t end = start + 2;
        while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) {
            ++end;
        }
        const std::string parameters = output.substr(start + 2, end - start - 2);
        const char final = output.at(end);
        if (final == 'H') {
            std::sscanf(parameters.c_str(), "%d;%d", &row_, &column_);
        } else if (final == 'm') {
            applySgr(parameters);
        } else if (final == 'q') {
            // The cursor style sequence has a space before its q, which ends up in the parameters;
            // std::stoi reads the digits and stops there.
            cursorStyle_ = std::stoi(parameters);
        } else if (parameters == "?25" && (final == 'l' || final == 'h')) {
            cursorShown_ = final == 'h';
        } else {
            // A sequence this terminal doesn't model fails the test rather than being skipped,
            // since skipping it could hide a wrong screen.
            ADD_FAILURE() << "unexpected sequence " << parameters << final;
        }
        return end + 1;
    }

    void applySgr(const std::string& parameters) {
        std::vector<int> numbers;
        std::size_t at = 0;
        // The last number ends at the end of the string, where find gives npos and min brings it
        // back to the size; the step past that ends the loop. For "0;5" the starts are 0 and 2,
        // then 4 is beyond the size of 3.
        while (at <= parameters.size()) {
            const std::size_t next = std::min(parameters.find(';', at), parameters.size());
            numbers.push_back(std::stoi(parameters.substr(at, next - at)));
            at = next + 1;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i] == 0) {
                pen_ = ShownCell{};
            } else if (numbers[i] == 5) {
                pen_.blink = true;
            } else if ((numbers[i] == 38 || numbers[i] == 48) && numbers.at(i + 1) == 2) {
                const RgbColour colour{static_cast<std::uint8_t>(numbers.at(i + 2)),
                                       static_cast<std::uint8_t>(numbers.at(i + 3)),
                                       static_cast<std::uint8_t>(numbers.at(i + 4))};
                (numbers[i] == 38 ? pen_.foreground : pen_.background) = colour;
                // A colour takes five numbers, such as 38;2;85;85;255. Skipping four, with the
                // loop's own step, passes them all; otherwise a component of 0 would be taken for
                // a reset and one of 5 for blink.
                i += 4;
            } else {
                ADD_FAILURE() << "unexpected SGR " << numbers[i];
            }
        }
    }

    // Decodes one UTF-8 character and puts it at the cursor in the pen's colours. The lead byte
    // gives the length and its low bits, and every further byte adds six. For e2 95 94 the length
    // is 3 and the mask 0x0f, so the value goes 0x2, 0x95, 0x2554.
    std::size_t playCharacter(const std::string& output, std::size_t start) {
        const auto lead = static_cast<unsigned char>(output[start]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t glyph = length == 1 ? lead : lead & (0xff >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            glyph = (glyph << 6) | (static_cast<unsigned char>(output.at(start + i)) & 0x3f);
        }
        EXPECT_GE(glyph, U' ') << "a control byte reached the terminal";
        ShownCell cell = pen_;
        cell.glyph = glyph;
        cells_.at(static_cast<std::size_t>((row_ - 1) * TextScreen::columns + column_ - 1)) = cell;
        // The cursor stays in the last column instead of wrapping, so output that relied on a wrap
        // to reach the next row would overwrite that cell and fail the comparison.
        column_ = std::min(column_ + 1, TextScreen::columns);
        return start + length;
    }

    std::array<ShownCell, static_cast<std::size_t>(TextScreen::rows) * TextScreen::columns>
        cells_{};
    ShownCell pen_;
    int row_ = 1;
    int column_ = 1;
    bool cursorShown_ = true;
    int cursorStyle_ = 0;
    int sequences_ = 0;
};

// Works out each expected cell from the PC attribute byte: the low four bits are the foreground,
// the next three the background, the top bit blink. So 0x9e is colour 14 on colour 1, blinking.
void expectShows(const ReplayTerminal& terminal, const TextScreen& screen) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            const ShownCell expected{cp437Glyph(cell.code), pcColour(cell.attribute & 0x0f),
                                     pcColour((cell.attribute >> 4) & 0x07),
                                     (cell.attribute & 0x80) != 0};
            // A failed ASSERT leaves only this function, so one wrong cell is reported rather than
            // a whole screen of them.
            ASSERT_EQ(terminal.at(row, column), expected) << "row " << row << " column " << column;
        }
    }
}

// A screen as the program leaves it after a few prompts: colours, every code of the code page.
TextScreen sampleScreen() {
    TextScreen screen;
    screen.selectTextMode();
    screen.setColours(4, 1, 1);
    screen.clearScreen();
    screen.moveCursor(8, 20);
    screen.writeText("Are you using a color monitor ? (Y/N) ");
    screen.moveCursor(3, 1);
    screen.setColours(11);
    // Every code; the few that move the cursor or ring instead of showing become points.
    for (int code = 0; code < 256; ++code) {
        const bool control = code == 7 || code == 8 || code == 9 || code == 10 || code == 13;
        screen.putChar(control ? '.' : code);
    }
    screen.setColours(14 + 16);
    screen.moveCursor(20, 10);
    screen.writeText("PRESS <ANY KEY>");
    return screen;
}

TEST(ScreenUpdate, TheFirstDrawShowsEveryCellInItsColours) {
    const TextScreen screen = sampleScreen();
    ReplayTerminal terminal;
    // A null previous screen means nothing is known of what the terminal shows, so the update has
    // to draw every cell.
    terminal.play(screenUpdate(nullptr, screen));
    expectShows(terminal, screen);
}

TEST(ScreenUpdate, AnUpdateDrawsOnlyWhatChanged) {
    const TextScreen before = sampleScreen();
    TextScreen after = before;
    after.moveCursor(12, 40);
    after.setColours(7);
    after.writeText("X");
    ReplayTerminal terminal;
    // The terminal must hold the earlier screen first, because the update that follows carries
    // only the differences from it.
    terminal.play(screenUpdate(nullptr, before));
    const std::string update = screenUpdate(&before, after);
    EXPECT_LT(update.size(), 64U) << "one cell and the cursor, not the screen";
    terminal.play(update);
    expectShows(terminal, after);
    EXPECT_EQ(screenUpdate(&after, after), "") << "nothing changed, nothing sent";
}

// Each update is made against the screen played just before it, from screen to shown to inserting,
// so the one terminal stays in step throughout.
TEST(ScreenUpdate, TheCursorIsHiddenOrABlinkingUnderlineOrABlockInInsertMode) {
    TextScreen screen = sampleScreen();
    ReplayTerminal terminal;
    terminal.play(screenUpdate(nullptr, screen));
    EXPECT_FALSE(terminal.cursorShown()) << "the screen starts with its cursor hidden";

    TextScreen shown = screen;
    shown.showCursor(true);
    shown.moveCursor(9, 33);
    terminal.play(screenUpdate(&screen, shown));
    EXPECT_TRUE(terminal.cursorShown());
    EXPECT_EQ(terminal.cursorStyle(), 3) << "blinking underline";
    EXPECT_EQ(terminal.cursorRow(), 9);
    EXPECT_EQ(terminal.cursorColumn(), 33);

    // Copied from the screen already shown, so the cursor's shape is the only difference the
    // update has to send.
    TextScreen inserting = shown;
    inserting.setCursorShape(CursorShape::insert);
    terminal.play(screenUpdate(&shown, inserting));
    EXPECT_EQ(terminal.cursorStyle(), 1) << "blinking block";
}

// Colours 1 to 7 are built from aa components and the bright ones add 55 to each. Colour 6 is the
// exception, its green lowered to 55; its bright partner 14 is still ffff55, not the ffaa55 that
// adding to brown would give.
TEST(PcColours, TheSixteenColoursAndTheirCss) {
    EXPECT_EQ(cssColour(pcColour(0)), "#000000");
    EXPECT_EQ(cssColour(pcColour(1)), "#0000aa");
    EXPECT_EQ(cssColour(pcColour(6)), "#aa5500") << "brown, not dark yellow";
    EXPECT_EQ(cssColour(pcColour(7)), "#aaaaaa");
    EXPECT_EQ(cssColour(pcColour(8)), "#555555");
    EXPECT_EQ(cssColour(pcColour(14)), "#ffff55");
    EXPECT_EQ(cssColour(pcColour(15)), "#ffffff");
}

} // namespace
} // namespace amort
