#pragma once

#include "console/keys/Key.h"
#include "console/keys/TextAnswer.h"
#include "console/screen/TextScreen.h"
#include "numeric/Text.h"

#include <string>
#include <vector>

namespace amort {

class Console;

// The line editor of prompted entry: one line of at most longestAnswer characters typed at the
// cursor, with overwrite and insert mode, cursor keys, Backspace, Del, Esc, Ctrl-End and Tab,
// until Enter. The field wraps from row to row like any writing. A break while it waits throws
// BreakRequested.
class LineEditor {
public:
    explicit LineEditor(Console& console);

    // Runs the editor from the cursor until Enter; the whole typed line, wherever the cursor was.
    Text readLine();

private:
    Console& console_;
    TextScreen& screen_;
    std::string text_;
    int index_ = 0;
    bool insertMode_ = false;
    // Where character i of the text stands on the screen; the last entry is the field end. A
    // character of code 7 takes no place (its echo only beeps).
    std::vector<ScreenPosition> places_;
    long scrolls_ = 0;

    // Acts on one key; true when the entry has ended.
    bool act(int code);
    void typeCharacter(int code);
    void typeTab();
    void eraseBefore();
    void eraseUnder();
    void dropToEnd();
    void startAgain();
    void moveTo(int index);
    void setInsertMode(bool on);
    void refuse();

    int widthFrom(int index) const;
    void rewriteFrom(int first, int oldWidth);
    void followScrolls();
    void placeCursor(const ScreenPosition& place);
};

// What a key stands for in the editor: an ordinary key is its code; an extended key is translated
// by its scan code, or refusedKey when the editor has no use for it.
constexpr int refusedKey = -1;
int editorCode(Key key);

} // namespace amort
