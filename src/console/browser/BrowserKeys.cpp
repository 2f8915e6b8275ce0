#include "console/browser/BrowserKeys.h"

#include "console/screen/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace amort {

namespace {

// A key the PC reports as an extended key, by its name in the browser and its scan code plain
// and with Ctrl and Alt (Shift does not change them).
struct ExtendedKeyCodes {
    std::string_view name;
    std::uint8_t plain;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

constexpr std::array<ExtendedKeyCodes, 10> cursorKeys = {{
    {"Home", scanCodes::home, scanCodes::ctrlHome, scanCodes::altHome},
    {"ArrowUp", scanCodes::up, scanCodes::ctrlUp, scanCodes::altUp},
    {"PageUp", scanCodes::pageUp, scanCodes::ctrlPageUp, scanCodes::altPageUp},
    {"ArrowLeft", scanCodes::left, scanCodes::ctrlLeft, scanCodes::altLeft},
    {"ArrowRight", scanCodes::right, scanCodes::ctrlRight, scanCodes::altRight},
    {"End", scanCodes::end, scanCodes::ctrlEnd, scanCodes::altEnd},
    {"ArrowDown", scanCodes::down, scanCodes::ctrlDown, scanCodes::altDown},
    {"PageDown", scanCodes::pageDown, scanCodes::ctrlPageDown, scanCodes::altPageDown},
    {"Insert", scanCodes::insert, scanCodes::ctrlInsert, scanCodes::altInsert},
    {"Delete", scanCodes::del, scanCodes::ctrlDel, scanCodes::altDel},
}};

// F1..F10 count on from a base per modifier; F11 and F12 have codes of their own.
struct FunctionKeyCodes {
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};
constexpr FunctionKeyCodes f1ToF10{scanCodes::f1, scanCodes::shiftF1, scanCodes::ctrlF1,
                                   scanCodes::altF1};
constexpr FunctionKeyCodes f11{scanCodes::f11, scanCodes::shiftF11, scanCodes::ctrlF11,
                               scanCodes::altF11};
constexpr FunctionKeyCodes f12{scanCodes::f12, scanCodes::shiftF12, scanCodes::ctrlF12,
                               scanCodes::altF12};
constexpr int functionKeysInARow = 10;

// The ordinary keys the browser names: the code plain and with Ctrl (Ctrl-Enter is a line feed,
// Ctrl-Backspace DEL, as on the PC).
struct NamedOrdinaryKey {
    std::string_view name;
    std::uint8_t plain;
    std::uint8_t ctrl;
};
constexpr std::uint8_t lineFeed = 10;
constexpr std::array<NamedOrdinaryKey, 4> namedOrdinaryKeys = {{
    {"Enter", keyCodes::enter, lineFeed},
    {"Backspace", keyCodes::backspace, keyCodes::del},
    {"Tab", keyCodes::tab, keyCodes::tab},
    {"Escape", keyCodes::esc, keyCodes::esc},
}};

// Ctrl with these punctuation keys gives the control codes after Ctrl-Z, as on the PC.
struct ControlPunctuation {
    char32_t character;
    std::uint8_t code;
};
constexpr std::array<ControlPunctuation, 4> controlPunctuation = {{
    {U'[', 27},
    {U'\\', 28},
    {U']', 29},
    {U'-', 31},
}};

constexpr KeyPress pressOf(Key key) {
    return KeyPress{KeyPressKind::key, key};
}

std::optional<KeyPress> functionKey(const BrowserKeyEvent& event) {
    const std::string_view name = event.name;
    if (name.size() < 2 || name[0] != 'F') {
        return std::nullopt;
    }
    int number = 0;
    for (const char digit : name.substr(1)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 12) {
        return std::nullopt;
    }
    const FunctionKeyCodes& codes = number <= functionKeysInARow ? f1ToF10
                                    : number == 11               ? f11
                                                                 : f12;
    const int offset = number <= functionKeysInARow ? number - 1 : 0;
    const std::uint8_t base = event.alt     ? codes.alt
                              : event.ctrl  ? codes.ctrl
                              : event.shift ? codes.shift
                                            : codes.plain;
    return pressOf(extendedKey(static_cast<std::uint8_t>(base + offset)));
}

std::optional<KeyPress> cursorKey(const BrowserKeyEvent& event) {
    const auto* found = std::find_if(cursorKeys.begin(), cursorKeys.end(),
                                     [&](const auto& key) { return key.name == event.name; });
    if (found == cursorKeys.end()) {
        return std::nullopt;
    }
    const std::uint8_t scan = event.alt ? found->alt : event.ctrl ? found->ctrl : found->plain;
    return pressOf(extendedKey(scan));
}

std::optional<KeyPress> namedOrdinaryKey(const BrowserKeyEvent& event) {
    if (event.name == "Tab" && event.shift) {
        return pressOf(extendedKey(scanCodes::backTab));
    }
    if (event.alt && event.name == "Enter") {
        return pressOf(extendedKey(scanCodes::altEnter));
    }
    if (event.alt && event.name == "Backspace") {
        return pressOf(extendedKey(scanCodes::altBackspace));
    }
    const auto* found = std::find_if(namedOrdinaryKeys.begin(), namedOrdinaryKeys.end(),
                                     [&](const auto& key) { return key.name == event.name; });
    if (found == namedOrdinaryKeys.end()) {
        return std::nullopt;
    }
    return pressOf(ordinaryKey(event.ctrl ? found->ctrl : found->plain));
}

bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

std::size_t letterIndex(char32_t c) {
    return static_cast<std::size_t>(c >= U'a' ? c - U'a' : c - U'A');
}

KeyPress altCharacterKey(char32_t c) {
    if (isLetter(c)) {
        return pressOf(extendedKey(scanCodes::altLetters[letterIndex(c)]));
    }
    if (c >= U'1' && c <= U'9') {
        return pressOf(extendedKey(static_cast<std::uint8_t>(scanCodes::altOne + (c - U'1'))));
    }
    if (c == U'0') {
        return pressOf(extendedKey(scanCodes::altZero));
    }
    if (c == U'-') {
        return pressOf(extendedKey(scanCodes::altMinus));
    }
    if (c == U'=') {
        return pressOf(extendedKey(scanCodes::altEquals));
    }
    return KeyPress{};
}

KeyPress ctrlCharacterKey(char32_t c) {
    if (c == U'c' || c == U'C') {
        return KeyPress{KeyPressKind::breakIn, {}};
    }
    if (isLetter(c)) {
        return pressOf(ordinaryKey(static_cast<std::uint8_t>(letterIndex(c) + 1)));
    }
    if (c == U'2' || c == U'@') {
        return pressOf(extendedKey(scanCodes::ctrlTwo));
    }
    const auto* found = std::find_if(controlPunctuation.begin(), controlPunctuation.end(),
                                     [&](const auto& entry) { return entry.character == c; });
    if (found == controlPunctuation.end()) {
        return KeyPress{};
    }
    return pressOf(ordinaryKey(found->code));
}

KeyPress characterKey(const BrowserKeyEvent& event) {
    // Ctrl with Alt is AltGr on many keyboards: the character it gives is what was typed.
    const bool altGr = event.ctrl && event.alt;
    if (event.alt && !altGr) {
        return altCharacterKey(event.character);
    }
    if (event.ctrl && !altGr) {
        return ctrlCharacterKey(event.character);
    }
    const std::optional<std::uint8_t> code = cp437Code(event.character);
    if (!code || *code == 0) {
        return KeyPress{};
    }
    return pressOf(ordinaryKey(*code));
}

} // namespace

KeyPress pcKeyOf(const BrowserKeyEvent& event) {
    if (event.name.empty()) {
        return characterKey(event);
    }
    if (event.ctrl && (event.name == "Pause" || event.name == "Cancel")) {
        return KeyPress{KeyPressKind::breakIn, {}};
    }
    for (const auto translate : {functionKey, cursorKey, namedOrdinaryKey}) {
        if (auto press = translate(event)) {
            return *press;
        }
    }
    return KeyPress{};
}

} // namespace amort
