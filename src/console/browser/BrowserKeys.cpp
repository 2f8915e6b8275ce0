#include "console/browser/BrowserKeys.h"

#include "console/keys/KeyForms.h"
#include "console/screen/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace amort {

namespace {

// The cursor and editing keys by their names in the browser.
struct NamedCursorKey {
    std::string_view name;
    PcKey key;
};
constexpr std::array<NamedCursorKey, 10> cursorKeys = {{
    {"Home", PcKey::home},
    {"ArrowUp", PcKey::up},
    {"PageUp", PcKey::pageUp},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"End", PcKey::end},
    {"ArrowDown", PcKey::down},
    {"PageDown", PcKey::pageDown},
    {"Insert", PcKey::insert},
    {"Delete", PcKey::del},
}};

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

KeyModifiers modifiersOf(const BrowserKeyEvent& event) {
    return KeyModifiers{event.shift, event.ctrl, event.alt};
}

constexpr KeyPress pressOf(Key key) {
    return KeyPress{KeyPressKind::key, key};
}

std::optional<KeyPress> functionKey(const BrowserKeyEvent& event) {
    const std::string_view name = event.name;
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') {
        return std::nullopt;
    }
    int number = 0;
    for (const char digit : name.substr(1)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > functionKeyCount) {
        return std::nullopt;
    }
    return pressOf(withModifiers(functionKeyCodes(number), modifiersOf(event)));
}

std::optional<KeyPress> cursorKey(const BrowserKeyEvent& event) {
    const auto* found = std::find_if(cursorKeys.begin(), cursorKeys.end(),
                                     [&](const auto& key) { return key.name == event.name; });
    if (found == cursorKeys.end()) {
        return std::nullopt;
    }
    return pressOf(withModifiers(cursorKeyCodes(found->key), modifiersOf(event)));
}

// Alt-Enter and Alt-Backspace are extended keys of their own; KeyForms names them by the codes a
// terminal sends for the two keys (CR, DEL).
std::optional<Key> altNamedKey(std::string_view name) {
    if (name == "Enter") {
        return altKey(static_cast<char>(keyCodes::enter));
    }
    if (name == "Backspace") {
        return altKey(static_cast<char>(keyCodes::del));
    }
    return std::nullopt;
}

std::optional<KeyPress> namedOrdinaryKey(const BrowserKeyEvent& event) {
    if (event.name == "Tab" && event.shift) {
        return pressOf(extendedKey(scanCodes::backTab));
    }
    if (event.alt && !event.ctrl) {
        if (const std::optional<Key> key = altNamedKey(event.name)) {
            return pressOf(*key);
        }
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

// Alt with a printable ASCII character; nothing for the characters the PC has no Alt key of.
KeyPress altCharacterKey(char32_t c) {
    constexpr char32_t firstPrintable = U' ';
    constexpr char32_t lastPrintable = U'~';
    if (c < firstPrintable || c > lastPrintable) {
        return KeyPress{};
    }
    const std::optional<Key> key = altKey(static_cast<char>(c));
    return key ? pressOf(*key) : KeyPress{};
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
