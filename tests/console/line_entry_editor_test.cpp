/*
 * Exercises the line editor key by key through readTextAnswer and compares the answer, the screen,
 * the cursor and the tones. Key lists are joined with operator+, queued with a closing Enter by
 * enterOn, and read at a prompt on a fixed row. A table covers the single edits; separate tests
 * cover the length limit, wrapping, scrolling, the cursor shape and breaks. Refusals are heard,
 * not returned, so they are counted from the terminal's tone record.
 */
#include "console/LineEditor.h"
#include "console/RunEnd.h"
#include "support/headless_fixture.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace amort {
namespace {

using Keys = std::vector<Key>;

// The left list is taken by value, so joining leaves the shared key constants below unchanged.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Keys typed(std::string_view text) {
    Keys keys;
    for (const char c : text) {
        // The cast keeps codes above 127 from turning negative where char is signed.
        keys.push_back(ordinaryKey(static_cast<std::uint8_t>(c)));
    }
    return keys;
}

// One-key lists, so that operator+ can join them with typed text. They must stay above editCases:
// objects at namespace scope in one file are initialized in the order they are defined, and the
// table copies these.
const Keys leftKey{keys::left};
const Keys rightKey{keys::right};
const Keys insKey{keys::ins};
const Keys delKey{keys::del};
const Keys backspaceKey{keys::backspace};
const Keys escKey{keys::esc};
const Keys endKey{keys::end};
const Keys ctrlEndKey{keys::ctrlEnd};
const Keys tabKey{keys::tab};

constexpr int promptRow = 5;

// Types the keys and Enter at a prompt on row 5.
Text enterOn(HeadlessTerminal& terminal, Console& console, const Keys& keys,
             const Text& prompt = "? ") {
    for (const Key key : keys) {
        terminal.pressKey(key);
    }
    // The closing Enter is queued here, so the key lists leave it out; without it the read would
    // run out of script and throw.
    terminal.pressKey(keys::enter);
    console.moveCursor(promptRow, 1);
    return console.readTextAnswer(prompt);
}

// How often the editor refused a key: the refusal starts with a 1000 Hz tone.
int refusalsOn(const HeadlessTerminal& terminal) {
    // A refusal sounds a second tone of 500 Hz, so counting every tone would count it twice.
    return static_cast<int>(std::count_if(terminal.tones().begin(), terminal.tones().end(),
                                          [](const ToneRecord& t) { return t.hertz == 1000; }));
}

// Runs entries on the fixture's one terminal. Its tone record is not cleared between calls, so
// refusals() gives the total since the test began.
class LineEditorTest : public HeadlessConsoleTest {
protected:
    Text enter(const Keys& keys, const Text& prompt = "? ") {
        return enterOn(terminal, console, keys, prompt);
    }
    int refusals() const { return refusalsOn(terminal); }
};

struct EditCase {
    const char* name;
    Keys keys;
    std::string answer;
    std::string row; // the prompt row afterwards, trailing blanks left out
    int refusals;
};

// The cursor stands on a character: after "abcd" and two lefts it is on "c", so backspace removes
// "b", del removes "c" and ctrl-end removes "cd". With the two-cell prompt, "ab" leaves the cursor
// at column 5, and tab adds four blanks to reach column 9. A bell is part of the answer but has no
// cell, so the row is shorter than the answer. The literal with a bell before "c" is split because
// "\x07c" would be read as one hexadecimal escape.
const EditCase editCases[] = {
    {"typing", typed("abc"), "abc", "? abc", 0},
    {"overwrite inside", typed("abc") + leftKey + leftKey + typed("X"), "aXc", "? aXc", 0},
    {"insert inside", typed("abc") + leftKey + leftKey + insKey + typed("XY"), "aXYbc", "? aXYbc",
     0},
    {"insert at the end appends", typed("ab") + insKey + typed("c"), "abc", "? abc", 0},
    {"backspace", typed("abcd") + leftKey + leftKey + backspaceKey, "acd", "? acd", 0},
    {"backspace at the start", backspaceKey + typed("a"), "a", "? a", 0},
    {"del", typed("abcd") + leftKey + leftKey + delKey, "abd", "? abd", 0},
    {"del at the end", typed("ab") + delKey, "ab", "? ab", 0},
    {"ctrl-end", typed("abcd") + leftKey + leftKey + ctrlEndKey + typed("Z"), "abZ", "? abZ", 0},
    {"esc", typed("abc") + escKey + typed("xy"), "xy", "? xy", 0},
    {"left at the start", leftKey + typed("q"), "q", "? q", 0},
    {"right at the end", typed("ab") + rightKey + typed("c"), "abc", "? abc", 0},
    {"right inside", typed("abc") + leftKey + leftKey + rightKey + typed("X"), "abX", "? abX", 0},
    {"end", typed("abc") + leftKey + leftKey + endKey + typed("d"), "abcd", "? abcd", 0},
    {"left ends insert mode", typed("abc") + insKey + leftKey + typed("X"), "abX", "? abX", 0},
    {"ins twice is overwrite", typed("abc") + leftKey + insKey + insKey + typed("X"), "abX",
     "? abX", 0},
    {"enter takes the whole line", typed("abc") + leftKey + leftKey, "abc", "? abc", 0},
    {"tab to the next multiple of 8", typed("ab") + tabKey + typed("c"), "ab    c", "? ab    c", 0},
    {"home refused", typed("ab") + Keys{keys::home}, "ab", "? ab", 1},
    {"up arrow refused", Keys{keys::up}, "", "?", 1},
    {"unknown extended key refused", Keys{keys::f1}, "", "?", 1},
    {"ctrl-home and alt-enter refused",
     Keys{extendedKey(scanCodes::ctrlHome), extendedKey(scanCodes::altEnter)}, "", "?", 2},
    {"refused codes", typed("\x02\x06\x0a\x0b\x0c\x1e\x1f"), "", "?", 7},
    {"bell stored but not shown", typed("a\x07z"), "a\x07z", "? az", 0},
    {"backspace over a bell", typed("a\x07z") + leftKey + backspaceKey, "az", "? az", 0},
    {"overwrite with a bell", typed("abc") + leftKey + leftKey + typed("\x07"),
     "a\x07"
     "c",
     "? ac", 0},
    {"ctrl-pgdn types code 1", Keys{extendedKey(scanCodes::ctrlPageDown)}, "\x01", "? \x01", 0},
    {"control characters are glyphs", typed("\x01\x04\x1a"), "\x01\x04\x1a", "? \x01\x04\x1a", 0},
};

TEST_F(LineEditorTest, EachKeyEditsTheLineAndTheScreen) {
    for (const EditCase& c : editCases) {
        SCOPED_TRACE(c.name);
        HeadlessTerminal fresh; // each case on a console of its own
        Console freshConsole(fresh);
        EXPECT_EQ(enterOn(fresh, freshConsole, c.keys).bytes(), c.answer);
        EXPECT_EQ(trimmed(freshConsole.screen(), promptRow), c.row);
        EXPECT_EQ(refusalsOn(fresh), c.refusals);
        // Enter ends the line on the screen too, wherever the cursor stood in the field.
        EXPECT_EQ(freshConsole.screen().cursor(), (ScreenPosition{promptRow + 1, 1}));
    }
}

TEST_F(LineEditorTest, RefusalIsTwoTonesOneTickEach) {
    enter(Keys{keys::up});
    ASSERT_EQ(terminal.tones().size(), 2U);
    EXPECT_EQ(terminal.tones()[0].hertz, 1000);
    EXPECT_EQ(terminal.tones()[1].hertz, 500);
    // The distance between the two starts is the length of the first tone, one tick within two
    // microseconds.
    EXPECT_NEAR(micros(terminal.tones()[1].start - terminal.tones()[0].start), tickMicros, 2);
}

TEST_F(LineEditorTest, TwoHundredFiftyFiveCharactersFitTheNextIsRefused) {
    const std::string full(255, 'k');
    EXPECT_EQ(enter(typed(full)).bytes(), full);
    EXPECT_EQ(refusals(), 0);
    // The 256th character is dropped with a refusal and the full line is kept. The counts in this
    // test run on from entry to entry.
    EXPECT_EQ(enter(typed(full) + typed("m")).bytes(), full);
    EXPECT_EQ(refusals(), 1);
    // Insert mode would lengthen the full line, so it is refused even with the cursor inside the
    // line.
    EXPECT_EQ(enter(typed(full) + leftKey + insKey + typed("m")).bytes(), full);
    EXPECT_EQ(refusals(), 2);
    // Overwriting the last character keeps the length at 255, so it is accepted and the count
    // stays at 2.
    EXPECT_EQ(enter(typed(full) + leftKey + typed("m")).bytes(), full.substr(0, 254) + "m");
    EXPECT_EQ(refusals(), 2);
}

TEST_F(LineEditorTest, TabIsRefusedWhenTheBlanksWouldReachTheLimit) {
    // After a one-character prompt and 247 characters the cursor is at column 9: its 8 blanks
    // would make 255 characters.
    const std::string nearlyFull(247, 'k');
    // A tab is held to a stricter limit than typing: 247 + 8 = 255 is refused here, while 255
    // typed characters are accepted.
    EXPECT_EQ(enter(typed(nearlyFull) + tabKey, ">").bytes(), nearlyFull);
    EXPECT_EQ(refusals(), 1);
    // One character less leaves the cursor at column 8: one blank, 247 characters.
    const std::string shorter(246, 'k');
    // Prompt and text fill 247 cells, three rows of 80 and 7 more, which puts the cursor at column
    // 8. The tab adds one blank and the "t" makes 248 characters.
    EXPECT_EQ(enter(typed(shorter) + tabKey + typed("t"), ">").bytes(), shorter + " t");
    EXPECT_EQ(refusals(), 1);
}

TEST_F(LineEditorTest, TheFieldWrapsFromRowToRowAndEditsFollowIt) {
    // The prompt, 76 characters and "bc" fill the prompt row; "de" goes on the next one.
    const std::string line = std::string(76, 'a') + "bcde";
    // Three lefts go from behind "e" back to "c" in column 80 of the prompt row, so the backspace
    // removes "b" in column 79. The rest moves up by one cell across the row end: "cd" closes the
    // prompt row and "e" opens the next, with a blank where it stood.
    EXPECT_EQ(enter(typed(line) + leftKey + leftKey + leftKey + backspaceKey).bytes(),
              std::string(76, 'a') + "cde");
    EXPECT_EQ(screenRow(promptRow).substr(78), "cd");
    EXPECT_EQ(screenRow(promptRow + 1).substr(0, 2), "e ");
}

TEST_F(LineEditorTest, LeftFromColumnOneGoesToColumn80OfTheRowAbove) {
    const std::string line = std::string(76, 'a') + "bc"; // ends on the prompt row, cursor below
    // The prompt and 78 characters fill all 80 cells, so the cursor waits at column 1 of the next
    // row. One left must cross the row end to let "X" replace "c".
    EXPECT_EQ(enter(typed(line) + leftKey + typed("X")).bytes(), std::string(76, 'a') + "bX");
    EXPECT_EQ(console.screen().cell(promptRow, 80).code, 'X');
}

TEST_F(LineEditorTest, AFieldAtTheBottomScrollsAndEditsStillFindIt) {
    terminal.typeText(std::string(85, 'z'));
    for (int i = 0; i < 84; ++i) {
        terminal.pressKey(keys::left);
    }
    // 84 lefts from the end of 85 characters reach the second one, which lies on the row that has
    // scrolled. Of the 84 characters kept, 78 fit beside the prompt and 6 go on the row below.
    terminal.pressKey(keys::del).pressEnter();
    console.moveCursor(24, 1);
    EXPECT_EQ(console.readTextAnswer("> ").bytes(), std::string(84, 'z'));
    // The prompt row scrolled to 23 while typing; Enter, with the cursor on that row, ends the
    // line onto row 24 without a scroll.
    EXPECT_EQ(screenRow(23), "> " + std::string(78, 'z'));
    EXPECT_EQ(screenRow(24).substr(0, 7), "zzzzzz ");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{24, 1}));
}

TEST_F(LineEditorTest, CursorShowsOnlyWhileWaitingAndInsertModeMakesItABlock) {
    terminal.typeText("ab").pressKey(keys::ins);
    console.moveCursor(promptRow, 1);
    // Running out of script stops the editor at the moment it waits for a key, so the waiting
    // cursor can be looked at. Column 5 is two prompt cells and two typed ones further on.
    EXPECT_THROW(console.readTextAnswer("? "), ScriptExhausted);
    EXPECT_TRUE(terminal.screen().cursorVisible());
    EXPECT_EQ(terminal.screen().cursorShape(), CursorShape::insert);
    EXPECT_EQ(terminal.screen().cursor(), (ScreenPosition{promptRow, 5}));

    terminal.typeText("c").pressEnter();
    console.moveCursor(promptRow + 2, 1);
    console.readTextAnswer("? ");
    // A finished entry hides the cursor and restores its shape, although the entry before was left
    // in insert mode.
    EXPECT_FALSE(console.screen().cursorVisible());
    EXPECT_EQ(console.screen().cursorShape(), CursorShape::normal);
}

TEST_F(LineEditorTest, BreakPendingOrTypedWhileTheEditorWaitsEndsTheEntry) {
    terminal.requestBreak();
    EXPECT_THROW(console.readTextAnswer("? "), BreakRequested);
    // Reporting the break also takes it back, so the next entry does not start with it still
    // pending.
    EXPECT_FALSE(terminal.breakPending());
    EXPECT_EQ(trimmedRow(1), "?"); // the prompt was written first

    terminal.typeText("ab").pressKey(keys::ctrlC).typeText("never");
    EXPECT_THROW(console.readTextAnswer("? "), BreakRequested);

    terminal.typeText("ab").pressBreak();
    EXPECT_THROW(console.readTextAnswer("? "), BreakRequested);
}

// Translating a key does not mean accepting it: scan codes 71 and 72 become 11 and 30, which the
// table of edits lists among the refused codes. A key without a translation gives refusedKey, and
// ordinary codes pass unchanged.
TEST(EditorKeys, ExtendedKeysTranslateByScanCode) {
    const std::pair<std::uint8_t, int> table[] = {
        {75, 29},  {77, 28}, {79, 14}, {117, 5}, {82, 18}, {83, 127}, {71, 11},
        {119, 12}, {72, 30}, {80, 31}, {115, 2}, {116, 6}, {118, 1},  {28, 10}};
    for (const auto& [scan, code] : table) {
        EXPECT_EQ(editorCode(extendedKey(scan)), code) << int{scan};
    }
    EXPECT_EQ(editorCode(keys::f1), refusedKey);
    EXPECT_EQ(editorCode(ordinaryKey(200)), 200);
}

} // namespace
} // namespace amort
