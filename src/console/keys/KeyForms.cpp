/*
 * Maps keys and their modifiers to PC scan codes. A caller gets the four forms of a key from
 * cursorKeyCodes or functionKeyCodes and lets withModifiers pick one of them; altKey stands apart
 * and goes straight from a character to its Alt key. Everything is looked up in constant tables or
 * computed from the first code of a row, with no state.
 */
#include "console/keys/KeyForms.h"

#include <array>

namespace amort {

namespace {

namespace scan = scanCodes;

// In the order of PcKey.
constexpr std::array<ScanCodes, 10> cursorKeys = {{
    {scan::up, scan::up, scan::ctrlUp, scan::altUp},
    {scan::down, scan::down, scan::ctrlDown, scan::altDown},
    {scan::right, scan::right, scan::ctrlRight, scan::altRight},
    {scan::left, scan::left, scan::ctrlLeft, scan::altLeft},
    {scan::home, scan::home, scan::ctrlHome, scan::altHome},
    {scan::end, scan::end, scan::ctrlEnd, scan::altEnd},
    {scan::pageUp, scan::pageUp, scan::ctrlPageUp, scan::altPageUp},
    {scan::pageDown, scan::pageDown, scan::ctrlPageDown, scan::altPageDown},
    {scan::insert, scan::insert, scan::ctrlInsert, scan::altInsert},
    {scan::del, scan::del, scan::ctrlDel, scan::altDel},
}};

constexpr std::array<ScanCodes, 2> f11AndF12 = {{
    {scan::f11, scan::shiftF11, scan::ctrlF11, scan::altF11},
    {scan::f12, scan::shiftF12, scan::ctrlF12, scan::altF12},
}};

} // namespace

// The enumerator's value is the table index, so a change to the order of PcKey must be made in the
// table too.
ScanCodes cursorKeyCodes(PcKey key) {
    return cursorKeys[static_cast<std::size_t>(key)];
}

// F1 to F10 add an offset to the first code of each row: F3 has offset 2 and gives 61, 86, 96 and
// 106. The codes of F11 and F12 do not continue those rows, hence their own table. The number is
// not checked here.
ScanCodes functionKeyCodes(int number) {
    if (number > 10) {
        return f11AndF12[static_cast<std::size_t>(number - 11)];
    }
    const auto offset = static_cast<std::uint8_t>(number - 1);
    return {static_cast<std::uint8_t>(scan::f1 + offset),
            static_cast<std::uint8_t>(scan::shiftF1 + offset),
            static_cast<std::uint8_t>(scan::ctrlF1 + offset),
            static_cast<std::uint8_t>(scan::altF1 + offset)};
}

// The order of the tests is the precedence: Ctrl and Shift held with F1 give 94, not 84.
Key withModifiers(const ScanCodes& codes, KeyModifiers modifiers) {
    if (modifiers.ctrl) {
        return extendedKey(codes.ctrl);
    }
    if (modifiers.alt) {
        return extendedKey(codes.alt);
    }
    if (modifiers.shift) {
        return extendedKey(codes.shift);
    }
    return extendedKey(codes.plain);
}

// Both cases of a letter give the same key: 'q' and 'Q' are index 16, scan code 16. Digits count
// up from '1', so '3' gives 122.
std::optional<Key> altKey(char character) {
    if (character >= 'a' && character <= 'z') {
        return extendedKey(scan::altLetters[static_cast<std::size_t>(character - 'a')]);
    }
    if (character >= 'A' && character <= 'Z') {
        return extendedKey(scan::altLetters[static_cast<std::size_t>(character - 'A')]);
    }
    if (character >= '1' && character <= '9') {
        return extendedKey(static_cast<std::uint8_t>(scan::altOne + (character - '1')));
    }
    struct Other {
        char character;
        std::uint8_t scan;
    };
    // '0' is listed here because its code follows that of '9', while the character itself comes
    // before '1'.
    static constexpr std::array<Other, 7> otherAltKeys = {{
        {'0', scan::altZero},
        {'-', scan::altMinus},
        {'=', scan::altEquals},
        {'[', scan::altLeftBracket},
        {']', scan::altRightBracket},
        {static_cast<char>(keyCodes::del), scan::altBackspace},
        {static_cast<char>(keyCodes::enter), scan::altEnter},
    }};
    for (const Other& other : otherAltKeys) {
        if (other.character == character) {
            return extendedKey(other.scan);
        }
    }
    return std::nullopt;
}

} // namespace amort
