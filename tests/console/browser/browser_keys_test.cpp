// The browser's key events as the program's PC keys.
#include "console/browser/BrowserKeys.h"
#include "support/case_names.h"
#include "support/keys.h"

#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

// One row of the table below: the browser event fed in and the PC key it must give. The label also
// names the test case, so it must be unique and keep to letters, digits and underscores, as
// GoogleTest demands of parameter names.
struct KeyCase {
    std::string label;
    BrowserKeyEvent event;
    Key expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace;
// without it a failure would show the case as raw bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.label;
}

// An event for a key known by its name: the character is 0, so pcKeyOf has only the name and the
// modifiers to go by.
BrowserKeyEvent named(std::string_view name, bool shift = false, bool ctrl = false,
                      bool alt = false) {
    return BrowserKeyEvent{name, 0, shift, ctrl, alt};
}

// An event for a key that produces a character: the name is empty. Shift is left false because the
// character already carries its effect, as in ctrl_shift_z, which passes a capital Z.
BrowserKeyEvent typed(char32_t character, bool ctrl = false, bool alt = false) {
    return BrowserKeyEvent{{}, character, false, ctrl, alt};
}

class KeyEventToPcKey : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventToPcKey, GivesThePcKey) {
    const KeyPress press = pcKeyOf(GetParam().event);
    // Stops the case here when the event gives no key, since comparing press.key would then mean
    // nothing.
    ASSERT_EQ(press.kind, KeyPressKind::key);
    EXPECT_EQ(press.key, GetParam().expected);
}

// The rows cover the rules as well as single keys. Ctrl with a letter gives its place in the
// alphabet in either case: a is 1, Z is 26. Shifted, Ctrl and Alt function keys count up from
// their F1 code, so Alt-F10 is altF1 + 9, while F11 and F12 have codes of their own. With Ctrl and
// Alt both down, a named key follows Ctrl, but a character comes through as itself, because AltGr
// reports both modifiers.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventToPcKey,
    testing::Values(
        KeyCase{"letter", typed(U'a'), ordinaryKey('a')},
        KeyCase{"capital", typed(U'Y'), ordinaryKey('Y')},
        KeyCase{"point", typed(U'.'), ordinaryKey('.')},
        KeyCase{"space", typed(U' '), ordinaryKey(' ')},
        KeyCase{"code_page_437_letter", typed(U'\u00e9'), ordinaryKey(0x82)},
        KeyCase{"enter", named("Enter"), keys::enter},
        KeyCase{"ctrl_enter_is_line_feed", named("Enter", false, true), ordinaryKey(10)},
        KeyCase{"escape", named("Escape"), keys::esc},
        KeyCase{"backspace", named("Backspace"), keys::backspace},
        KeyCase{"ctrl_backspace_is_del", named("Backspace", false, true), ordinaryKey(127)},
        KeyCase{"alt_backspace", named("Backspace", false, false, true),
                extendedKey(scanCodes::altBackspace)},
        KeyCase{"tab", named("Tab"), keys::tab},
        KeyCase{"shift_tab", named("Tab", true), extendedKey(scanCodes::backTab)},
        KeyCase{"alt_enter", named("Enter", false, false, true), extendedKey(scanCodes::altEnter)},
        KeyCase{"insert", named("Insert"), keys::ins},
        KeyCase{"delete", named("Delete"), keys::del}, KeyCase{"home", named("Home"), keys::home},
        KeyCase{"end", named("End"), keys::end}, KeyCase{"left", named("ArrowLeft"), keys::left},
        KeyCase{"right", named("ArrowRight"), keys::right},
        KeyCase{"up", named("ArrowUp"), keys::up}, KeyCase{"down", named("ArrowDown"), keys::down},
        KeyCase{"shift_left_is_left", named("ArrowLeft", true), keys::left},
        KeyCase{"ctrl_end", named("End", false, true), keys::ctrlEnd},
        KeyCase{"ctrl_left", named("ArrowLeft", false, true), extendedKey(scanCodes::ctrlLeft)},
        KeyCase{"alt_page_down", named("PageDown", false, false, true),
                extendedKey(scanCodes::altPageDown)},
        KeyCase{"f1", named("F1"), keys::f1}, KeyCase{"f10", named("F10"), functionKey(10)},
        KeyCase{"shift_f2", named("F2", true), extendedKey(scanCodes::shiftF1 + 1)},
        KeyCase{"ctrl_f3", named("F3", false, true), extendedKey(scanCodes::ctrlF1 + 2)},
        KeyCase{"alt_f10", named("F10", false, false, true), extendedKey(scanCodes::altF1 + 9)},
        KeyCase{"f11", named("F11"), extendedKey(scanCodes::f11)},
        KeyCase{"ctrl_f12", named("F12", false, true), extendedKey(scanCodes::ctrlF12)},
        KeyCase{"ctrl_a", typed(U'a', true), ordinaryKey(1)},
        KeyCase{"ctrl_shift_z", typed(U'Z', true), ordinaryKey(26)},
        KeyCase{"ctrl_left_bracket_is_esc", typed(U'[', true), keys::esc},
        KeyCase{"ctrl_two", typed(U'2', true), extendedKey(scanCodes::ctrlTwo)},
        KeyCase{"alt_x", typed(U'x', false, true), altLetter('x')},
        KeyCase{"alt_capital_q", typed(U'Q', false, true), altLetter('q')},
        KeyCase{"alt_one", typed(U'1', false, true), extendedKey(scanCodes::altOne)},
        KeyCase{"alt_zero", typed(U'0', false, true), extendedKey(scanCodes::altZero)},
        KeyCase{"alt_left_bracket", typed(U'[', false, true),
                extendedKey(scanCodes::altLeftBracket)},
        KeyCase{"ctrl_alt_end_is_ctrl_end", named("End", false, true, true), keys::ctrlEnd},
        KeyCase{"alt_gr_character", typed(U'@', true, true), ordinaryKey('@')}),
    test::NamedBy<&KeyCase::label>{});

// By the Ctrl-letter rule C would be the ordinary key 3; it must come back as a break instead, in
// both cases of the letter, and so must Ctrl-Pause.
TEST(KeyEventBreak, CtrlCIsTheBreakWhateverItsCase) {
    EXPECT_EQ(pcKeyOf(typed(U'c', true)).kind, KeyPressKind::breakIn);
    EXPECT_EQ(pcKeyOf(typed(U'C', true)).kind, KeyPressKind::breakIn);
    EXPECT_EQ(pcKeyOf(named("Pause", false, true)).kind, KeyPressKind::breakIn);
    EXPECT_EQ(pcKeyOf(typed(U'c')).kind, KeyPressKind::key) << "plain c is a letter";
}

TEST(KeyEventNone, KeysThePcKeyboardLacksGiveNothing) {
    // Near misses as well as plain strangers: F13 is one past the last function key, Fx starts
    // like one but has no number, and U+263A is the glyph of code 1, which still can't be typed as
    // a character.
    for (const BrowserKeyEvent& event :
         {named("Shift", true), named("Control", false, true), named("CapsLock"), named("Dead"),
          named("Unidentified"), named("F13"), named("Fx"), named("AudioVolumeUp"),
          typed(U'\u20ac'), typed(U'\u263a'), typed(U'!', false, true)}) {
        // EXPECT lets the loop go on to the remaining events. The message gives both name and
        // character because each event here fills only one of them.
        EXPECT_EQ(pcKeyOf(event).kind, KeyPressKind::none)
            << std::string(event.name) << " " << static_cast<int>(event.character);
    }
}

} // namespace
} // namespace amort
