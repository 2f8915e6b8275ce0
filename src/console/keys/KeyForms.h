#pragma once

#include "console/keys/Key.h"

#include <cstdint>
#include <optional>

namespace amort {

// The scan codes of one key in its plain, Shift, Ctrl and Alt forms (Shift changes nothing for
// the cursor keys on the PC). Every back end that learns of a key and its modifiers (a
// terminal's escape sequence, the Windows console's key event) names the PC key through these.
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

enum class PcKey { up, down, right, left, home, end, pageUp, pageDown, insert, del };

// The modifiers held with a key; Ctrl wins over Alt, Alt over Shift, as on the PC.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

ScanCodes cursorKeyCodes(PcKey key);
// F1..F12 (`number` 1 to 12).
ScanCodes functionKeyCodes(int number);
inline constexpr int functionKeyCount = 12;
Key withModifiers(const ScanCodes& codes, KeyModifiers modifiers);

// The Alt key of a character (letters, digits, '-', '=', '[', ']', Backspace as DEL, Enter), as
// the PC reports it; nullopt for any other character.
std::optional<Key> altKey(char character);

} // namespace amort
