// The Windows console's key events as the program's PC keys.
#include "console/windows/ConsoleKeys.h"
#include "support/case_names.h"
#include "support/keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

namespace bits = consoleModifiers;

struct KeyCase {
    std::string label;
    ConsoleKeyEvent event;
    // The keys in the order they are to be read; empty when the event gives the program nothing.
    std::vector<Key> expected;
};

// GoogleTest prints a parameter through this overload, so a failure shows the label and not the
// bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.label;
}

// A key as the console reports it: its hardware scan code, the character it types, the state.
ConsoleKeyEvent pressed(std::uint16_t scanCode, char16_t character, std::uint32_t state = 0) {
    // The key goes down (true) once (1). The released and repeated cases need other values there
    // and build their events themselves.
    return ConsoleKeyEvent{true, 1, scanCode, character, state};
}

// Scan codes number the keys, not what they type: A is 30 for both 'a' and 'A', and only the
// character tells the two apart.
constexpr std::uint16_t scanA = 30;
constexpr std::uint16_t scanC = 46;
constexpr std::uint16_t scanEnter = 28;
constexpr std::uint16_t scanEsc = 1;
constexpr std::uint16_t scanTab = 15;
constexpr std::uint16_t scanBackspace = 14;
// F12 is the next code, so alt_f12 presses scanF11 + 1 = 88. The keys expected for both come from
// scanCodes, not from these hardware numbers.
constexpr std::uint16_t scanF11 = 87;
constexpr std::uint16_t scanQ = 16;
constexpr std::uint16_t scanLeftShift = 42;
constexpr std::uint16_t scanE = 18;

// A character in the code page gives an ordinary key with its code page byte, so U+00E9 gives
// 0x82. A key with no character goes by its scan code and the modifiers held. Alt comes before the
// character where the PC has a code for the pair, as for Alt+A; otherwise the character is typed,
// as for the comma. Right Alt with left Ctrl is AltGr and types its character. A release, a lone
// Shift, a character outside the code page and half a surrogate pair give no key.
const KeyCase keyCases[] = {
    {"letter", pressed(scanA, u'a'), {ordinaryKey('a')}},
    {"capital", pressed(scanA, u'A', bits::shift), {ordinaryKey('A')}},
    {"enter", pressed(scanEnter, u'\r'), {keys::enter}},
    {"esc", pressed(scanEsc, u'\x1b'), {keys::esc}},
    {"esc_without_its_character", pressed(scanEsc, 0), {keys::esc}},
    {"backspace", pressed(scanBackspace, u'\b'), {keys::backspace}},
    {"tab", pressed(scanTab, u'\t'), {keys::tab}},
    {"shift_tab", pressed(scanTab, u'\t', bits::shift), {extendedKey(scanCodes::backTab)}},
    {"ctrl_c", pressed(scanC, u'\x03', bits::leftCtrl), {keys::ctrlC}},
    {"code_page_glyph", pressed(0, u'\u00e9'), {ordinaryKey(0x82)}},
    {"left", pressed(scanCodes::left, 0), {keys::left}},
    {"f1", pressed(scanCodes::f1, 0), {keys::f1}},
    {"shift_f1", pressed(scanCodes::f1, 0, bits::shift), {extendedKey(scanCodes::shiftF1)}},
    {"ctrl_left", pressed(scanCodes::left, 0, bits::rightCtrl), {extendedKey(scanCodes::ctrlLeft)}},
    {"alt_end", pressed(scanCodes::end, 0, bits::leftAlt), {extendedKey(scanCodes::altEnd)}},
    {"f11", pressed(scanF11, 0), {extendedKey(scanCodes::f11)}},
    {"alt_f12", pressed(scanF11 + 1, 0, bits::leftAlt), {extendedKey(scanCodes::altF12)}},
    {"alt_a", pressed(scanA, u'a', bits::leftAlt), {extendedKey(scanCodes::altLetters[0])}},
    {"alt_backspace",
     pressed(scanBackspace, u'\b', bits::leftAlt),
     {extendedKey(scanCodes::altBackspace)}},
    {"altgr_types_its_character",
     pressed(scanQ, u'@', bits::rightAlt | bits::leftCtrl),
     {ordinaryKey('@')}},
    {"alt_with_no_pc_form_types", pressed(0, u',', bits::leftAlt), {ordinaryKey(',')}},
    {"repeated",
     ConsoleKeyEvent{true, 3, scanA, u'x', 0},
     {ordinaryKey('x'), ordinaryKey('x'), ordinaryKey('x')}},
    {"released", ConsoleKeyEvent{false, 1, scanA, u'a', 0}, {}},
    {"shift_alone", pressed(scanLeftShift, 0, bits::shift), {}},
    {"not_in_the_code_page", pressed(scanE, u'\u20ac'), {}},
    {"half_a_surrogate_pair", pressed(0, u'\xd83d'), {}},
};

class ConsoleKeyToPcKey : public testing::TestWithParam<KeyCase> {};

// Whole vectors are compared, so a missing, extra or misplaced key fails as well as a wrong one.
TEST_P(ConsoleKeyToPcKey, GivesThePcKeys) {
    EXPECT_EQ(pcKeysOf(GetParam().event), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyToPcKey, testing::ValuesIn(keyCases),
                         test::NamedBy<&KeyCase::label>{});

} // namespace
} // namespace amort
