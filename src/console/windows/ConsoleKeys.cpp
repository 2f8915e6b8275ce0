#include "console/windows/ConsoleKeys.h"

#include "console/keys/KeyForms.h"
#include "console/screen/Cp437.h"

#include <algorithm>
#include <array>
#include <optional>

namespace amort {

namespace {

namespace scan = scanCodes;

// The keys that type no character, by their hardware scan code: the plain codes of the cursor
// keys and F1 to F10 are the PC's own; F11 and F12 have others.
constexpr std::uint16_t hardwareEsc = 1;
constexpr std::uint16_t hardwareF11 = 87;
constexpr std::uint16_t hardwareF12 = 88;
constexpr int firstFunctionKey = 1;
constexpr int tenthFunctionKey = 10;

constexpr std::array<PcKey, 10> cursorKeys = {
    PcKey::up,  PcKey::down,   PcKey::right,    PcKey::left,   PcKey::home,
    PcKey::end, PcKey::pageUp, PcKey::pageDown, PcKey::insert, PcKey::del};

std::optional<ScanCodes> keyWithoutCharacter(std::uint16_t hardware) {
    for (const PcKey key : cursorKeys) {
        if (cursorKeyCodes(key).plain == hardware) {
            return cursorKeyCodes(key);
        }
    }
    for (int number = firstFunctionKey; number <= tenthFunctionKey; ++number) {
        if (functionKeyCodes(number).plain == hardware) {
            return functionKeyCodes(number);
        }
    }
    if (hardware == hardwareF11 || hardware == hardwareF12) {
        return functionKeyCodes(hardware == hardwareF11 ? 11 : 12);
    }
    return std::nullopt;
}

KeyModifiers modifiersOf(std::uint32_t state) {
    namespace bits = consoleModifiers;
    return {(state & bits::shift) != 0, (state & (bits::leftCtrl | bits::rightCtrl)) != 0,
            (state & (bits::leftAlt | bits::rightAlt)) != 0};
}

// AltGr arrives as the right Alt with the left Ctrl: the key types its character.
bool isAltGr(std::uint32_t state) {
    namespace bits = consoleModifiers;
    return (state & bits::rightAlt) != 0 && (state & bits::leftCtrl) != 0;
}

std::optional<Key> keyOfCharacter(const ConsoleKeyEvent& event) {
    const KeyModifiers modifiers = modifiersOf(event.modifiers);
    const char16_t character = event.character;
    if (character == keyCodes::tab && modifiers.shift) {
        return extendedKey(scan::backTab);
    }
    if (modifiers.alt && !isAltGr(event.modifiers) && character < 0x80) {
        // Alt with Backspace types BS, which the PC's Alt form names by DEL.
        const char typed = character == keyCodes::backspace ? static_cast<char>(keyCodes::del)
                                                            : static_cast<char>(character);
        if (const std::optional<Key> key = altKey(typed)) {
            return key;
        }
    }
    if (const std::optional<std::uint8_t> code = cp437Code(character); code && *code != 0) {
        return ordinaryKey(*code);
    }
    // Ctrl with Backspace types DEL, which the code page's table leaves out.
    if (character == keyCodes::del) {
        return ordinaryKey(keyCodes::del);
    }
    return std::nullopt;
}

std::optional<Key> keyOf(const ConsoleKeyEvent& event) {
    if (event.character != 0) {
        return keyOfCharacter(event);
    }
    if (const std::optional<ScanCodes> codes = keyWithoutCharacter(event.scanCode)) {
        return withModifiers(*codes, modifiersOf(event.modifiers));
    }
    // Esc comes without its character from some consoles (wine's, in a Unix terminal).
    if (event.scanCode == hardwareEsc) {
        return keys::esc;
    }
    // Ctrl-2 types NUL: the PC names it by its own scan code.
    if (event.scanCode == scan::ctrlTwo && modifiersOf(event.modifiers).ctrl) {
        return extendedKey(scan::ctrlTwo);
    }
    return std::nullopt;
}

} // namespace

std::vector<Key> pcKeysOf(const ConsoleKeyEvent& event) {
    if (!event.keyDown) {
        return {};
    }
    const std::optional<Key> key = keyOf(event);
    if (!key) {
        return {};
    }
    return std::vector<Key>(std::max<std::uint16_t>(event.repeatCount, 1), *key);
}

} // namespace amort
