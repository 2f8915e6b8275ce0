#pragma once

#include "console/keys/Key.h"

#include <optional>
#include <string_view>

namespace amort {

// A key press as the browser reports it: KeyboardEvent.key, which is either one character (its
// code point in `character`, `name` empty) or the name of a key ("ArrowUp", "F5", "Escape"), and
// the modifiers held with it.
struct BrowserKeyEvent {
    std::string_view name;
    char32_t character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What a key press is to the program.
enum class KeyPressKind {
    key,     // a PC key, in `key`
    breakIn, // Ctrl-C (or Ctrl-Pause): the break, at any moment
    none,    // a modifier alone, Caps Lock, a dead key, or a key the PC keyboard lacks
};

struct KeyPress {
    KeyPressKind kind = KeyPressKind::none;
    Key key;
};

// The PC key of a browser key press: ordinary keys as their code page 437 codes (Ctrl with a
// letter as the control codes 1..26), extended keys (arrows, function keys, Alt with a letter)
// as code 0 and the PC scan code, with their Shift, Ctrl and Alt forms.
KeyPress pcKeyOf(const BrowserKeyEvent& event);

} // namespace amort
