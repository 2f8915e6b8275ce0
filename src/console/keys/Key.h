#pragma once

#include <array>
#include <cstdint>

namespace amort {

// One key press: an ordinary key is a code 1..255 with scan 0; an extended key (arrows, function
// keys, Home, ...) is code 0 with the PC scan code of the key.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;

    bool isExtended() const { return code == 0; }
    friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key ordinaryKey(std::uint8_t code) {
    return Key{code, 0};
}
constexpr Key extendedKey(std::uint8_t scan) {
    return Key{0, scan};
}

// The codes of the ordinary keys that have a meaning of their own.
namespace keyCodes {

inline constexpr std::uint8_t ctrlC = 3; // also what a pending break counts as
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t enter = 13; // CR
inline constexpr std::uint8_t esc = 27;
inline constexpr std::uint8_t del = 127; // DEL, which terminals send for the Backspace key

} // namespace keyCodes

// The PC scan codes of the extended keys, by key and by its Shift, Ctrl and Alt forms.
namespace scanCodes {

inline constexpr std::uint8_t ctrlTwo = 3; // Ctrl-2, which a terminal sends as NUL (Ctrl-@)
inline constexpr std::uint8_t altBackspace = 14;
inline constexpr std::uint8_t backTab = 15; // Shift-Tab
inline constexpr std::uint8_t altLeftBracket = 26;
inline constexpr std::uint8_t altRightBracket = 27;
inline constexpr std::uint8_t altEnter = 28;

// F1..F10 in a row of ten codes each: plain from 59, Shift from 84, Ctrl from 94, Alt from 104.
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t shiftF1 = 84;
inline constexpr std::uint8_t ctrlF1 = 94;
inline constexpr std::uint8_t altF1 = 104;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shiftF11 = 135;
inline constexpr std::uint8_t shiftF12 = 136;
inline constexpr std::uint8_t ctrlF11 = 137;
inline constexpr std::uint8_t ctrlF12 = 138;
inline constexpr std::uint8_t altF11 = 139;
inline constexpr std::uint8_t altF12 = 140;

// The cursor and editing keys; Shift does not change their codes.
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrlLeft = 115;
inline constexpr std::uint8_t ctrlRight = 116;
inline constexpr std::uint8_t ctrlEnd = 117;
inline constexpr std::uint8_t ctrlPageDown = 118;
inline constexpr std::uint8_t ctrlHome = 119;
inline constexpr std::uint8_t ctrlPageUp = 132;
inline constexpr std::uint8_t ctrlUp = 141;
inline constexpr std::uint8_t ctrlDown = 145;
inline constexpr std::uint8_t ctrlInsert = 146;
inline constexpr std::uint8_t ctrlDel = 147;
inline constexpr std::uint8_t altHome = 151;
inline constexpr std::uint8_t altUp = 152;
inline constexpr std::uint8_t altPageUp = 153;
inline constexpr std::uint8_t altLeft = 155;
inline constexpr std::uint8_t altRight = 157;
inline constexpr std::uint8_t altEnd = 159;
inline constexpr std::uint8_t altDown = 160;
inline constexpr std::uint8_t altPageDown = 161;
inline constexpr std::uint8_t altInsert = 162;
inline constexpr std::uint8_t altDel = 163;

// Alt with a letter a..z, in the order of the alphabet; Alt-1..Alt-9 from 120, then Alt-0.
inline constexpr std::array<std::uint8_t, 26> altLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};
inline constexpr std::uint8_t altOne = 120;
inline constexpr std::uint8_t altZero = 129;
inline constexpr std::uint8_t altMinus = 130;
inline constexpr std::uint8_t altEquals = 131;

} // namespace scanCodes

// The keys the program and its tests name.
namespace keys {

inline constexpr Key ctrlC = ordinaryKey(keyCodes::ctrlC);
inline constexpr Key backspace = ordinaryKey(keyCodes::backspace);
inline constexpr Key tab = ordinaryKey(keyCodes::tab);
inline constexpr Key enter = ordinaryKey(keyCodes::enter);
inline constexpr Key esc = ordinaryKey(keyCodes::esc);
inline constexpr Key f1 = extendedKey(scanCodes::f1);
inline constexpr Key home = extendedKey(scanCodes::home);
inline constexpr Key up = extendedKey(scanCodes::up);
inline constexpr Key left = extendedKey(scanCodes::left);
inline constexpr Key right = extendedKey(scanCodes::right);
inline constexpr Key end = extendedKey(scanCodes::end);
inline constexpr Key down = extendedKey(scanCodes::down);
inline constexpr Key ins = extendedKey(scanCodes::insert);
inline constexpr Key del = extendedKey(scanCodes::del);
inline constexpr Key ctrlEnd = extendedKey(scanCodes::ctrlEnd);

} // namespace keys

} // namespace amort
