/*
 * Feeds scripted key floods to the line editor and to the key poll, and checks what is stored,
 * shown and left over. Keys are queued on a HeadlessTerminal first; a Console built on that
 * terminal then consumes them through LineEditor or pollKey. A read that wants more keys than the
 * script holds throws ScriptExhausted, so a wrong test ends instead of hanging.
 */
#include "console/LineEditor.h"
#include "support/headless_fixture.h"

#include <random>
#include <set>
#include <string>

namespace amort {
namespace {

using KeyboardInput = HeadlessConsoleTest;

// The codes the editor acts on rather than storing them.
const std::set<int> actingCodes = {2,  3,  5,  6,  8,  9,  10, 11, 12,
                                   13, 14, 18, 27, 28, 29, 30, 31, 127};

TEST_F(KeyboardInput, ATypedControlCharacterIsStoredAndShownOnlyAsACellCode) {
    for (int code = 1; code <= 255; ++code) {
        if (actingCodes.contains(code)) {
            continue;
        }
        SCOPED_TRACE(code);
        HeadlessTerminal fresh;
        Console freshConsole(fresh);
        fresh.typeText("a").pressKey(ordinaryKey(static_cast<std::uint8_t>(code))).typeText("b");
        fresh.pressEnter();
        // With the field starting at column 1, "a" takes column 1, the code column 2 and "b"
        // column 3. A bell takes no cell, so there "b" moves up to column 2.
        freshConsole.moveCursor(7, 1);
        const Text line = LineEditor(freshConsole).readLine();
        EXPECT_EQ(line, joinText(joinText("a", charText(code)), "b"));
        const TextScreen& screen = freshConsole.screen();
        EXPECT_EQ(screen.cursorRow(), 7); // no line end, no clear
        if (code == 7) {
            EXPECT_EQ(screen.cell(7, 2).code, 'b'); // the bell only beeps
            EXPECT_EQ(fresh.tones().size(), 1U);
        } else {
            EXPECT_EQ(screen.cell(7, 2).code, code);
            EXPECT_EQ(screen.cell(7, 3).code, 'b');
            EXPECT_TRUE(fresh.tones().empty());
        }
    }
}

TEST(KeyboardFlood, AFloodOfAnyKeysEndsInALineOfAtMost255CharactersWhereverTheFieldStarts) {
    const ScreenPosition starts[] = {{20, 40}, {25, 79}, {1, 1}, {24, 80}};
    for (const ScreenPosition start : starts) {
        SCOPED_TRACE(testing::Message() << start.row << "," << start.column);
        HeadlessTerminal terminal;
        Console console(terminal);
        // The fixed seed makes a failing flood repeatable.
        std::mt19937 random(1986);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < 20000; ++i) {
            const int code = byte(random);
            // Ctrl-C and Enter would end the entry before the flood is used up, and scriptDone()
            // below would then fail.
            if (code == 3 || code == 13) {
                continue;
            }
            terminal.pressKey(code == 0 ? extendedKey(static_cast<std::uint8_t>(byte(random)))
                                        : ordinaryKey(static_cast<std::uint8_t>(code)));
        }
        terminal.pressEnter();
        console.moveCursor(start.row, start.column);
        const Text line = LineEditor(console).readLine();
        EXPECT_TRUE(terminal.scriptDone());
        EXPECT_LE(line.length(), 255);
    }
}

TEST(KeyboardFlood, PollsThatNeverWaitStillEndWhenTheScriptHasRunOut) {
    HeadlessTerminal terminal;
    // The loop has no exit of its own; only the exception ends it.
    EXPECT_THROW(
        for (;;) { terminal.nextKey(Terminal::Micros{0}); }, ScriptExhausted);
}

TEST_F(KeyboardInput, PollKeyDeliversAFloodOfTypeAheadInOrder) {
    std::string typed;
    for (int i = 0; i < 5000; ++i) {
        // The codes cycle through 1 to 255 and skip 0: i = 254 gives 255, i = 255 gives 1 again.
        typed.push_back(static_cast<char>(1 + i % 255));
    }
    terminal.typeText(typed);
    std::string polled;
    // An empty text is how pollKey says that no key is waiting.
    for (Text key = console.pollKey(); !key.empty(); key = console.pollKey()) {
        polled += key.bytes();
    }
    EXPECT_EQ(polled, typed);
}

} // namespace
} // namespace amort
