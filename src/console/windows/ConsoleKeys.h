#pragma once

#include "console/keys/Key.h"

#include <cstdint>
#include <vector>

namespace amort {

// A key event of the Windows console (KEY_EVENT_RECORD) in plain types, so that the translation
// to PC keys is plain code that every build tests; native/ fills it from the real record and
// checks that the bits below are the system's.
struct ConsoleKeyEvent {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t scanCode = 0;  // the key's hardware scan code (set 1), as the PC's
    char16_t character = 0;      // the UTF-16 unit the key types, 0 for none
    std::uint32_t modifiers = 0; // dwControlKeyState
};

// The bits of dwControlKeyState.
namespace consoleModifiers {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
} // namespace consoleModifiers

// The PC keys of one event, its repeat count times: a typed character by its code page 437 code
// (Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl with a letter 1 to 26), Alt with a letter, digit or
// the other keys the PC has Alt forms of as code 0 and the PC's scan code, the cursor and
// function keys and their Shift, Ctrl and Alt forms likewise. A key release, a modifier key
// alone, a character the code page lacks and a key the PC has no code for give none. AltGr
// (Ctrl with the right Alt) types its character.
std::vector<Key> pcKeysOf(const ConsoleKeyEvent& event);

} // namespace amort
