#include "console/terminal/EscapeSequence.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace amort {

namespace {

namespace scan = scanCodes;

// Modifier bits of the xterm parameter (the parameter is 1 + these).
constexpr int shiftBit = 1;
constexpr int altBit = 2;
constexpr int ctrlBit = 4;
constexpr int metaBit = 8;

// The xterm parameter's bits as the PC's modifiers (Meta counts as Alt).
KeyModifiers modifiersOf(int bits) {
    return {(bits & shiftBit) != 0, (bits & ctrlBit) != 0, (bits & (altBit | metaBit)) != 0};
}

EscapeResult found(Key key) {
    return {EscapeStatus::key, key};
}
constexpr EscapeResult refused{EscapeStatus::refused, {}};
constexpr EscapeResult incomplete{EscapeStatus::incomplete, {}};

EscapeResult cursorKey(PcKey key, int modifiers) {
    return found(withModifiers(cursorKeyCodes(key), modifiersOf(modifiers)));
}

EscapeResult functionKey(int number, int modifiers) {
    return found(withModifiers(functionKeyCodes(number), modifiersOf(modifiers)));
}

// The keys named by a final letter (CSI or SS3): arrows, Home, End, F1..F4, Shift-Tab; rxvt's
// lower-case arrows (Shift after CSI, Ctrl after SS3).
EscapeResult letterKey(char final, int modifiers, bool afterSs3) {
    switch (final) {
    case 'A':
        return cursorKey(PcKey::up, modifiers);
    case 'B':
        return cursorKey(PcKey::down, modifiers);
    case 'C':
        return cursorKey(PcKey::right, modifiers);
    case 'D':
        return cursorKey(PcKey::left, modifiers);
    case 'H':
        return cursorKey(PcKey::home, modifiers);
    case 'F':
        return cursorKey(PcKey::end, modifiers);
    case 'P':
        return functionKey(1, modifiers);
    case 'Q':
        return functionKey(2, modifiers);
    case 'R':
        return functionKey(3, modifiers);
    case 'S':
        return functionKey(4, modifiers);
    case 'Z':
        return found(extendedKey(scan::backTab));
    case 'M':
        return afterSs3 ? found(keys::enter) : refused; // keypad Enter
    default:
        break;
    }
    if (final >= 'a' && final <= 'd') {
        const int rxvtModifier = afterSs3 ? ctrlBit : shiftBit;
        return letterKey(static_cast<char>(final - 'a' + 'A'), rxvtModifier, afterSs3);
    }
    return refused;
}

// The keys named by a number before '~' (VT220 style; rxvt ends them with '^' for Ctrl, '$'
// for Shift, '@' for both).
EscapeResult numberedKey(int number, int modifiers) {
    static constexpr std::array<PcKey, 8> editingKeys = {
        PcKey::home,   PcKey::insert,   PcKey::del,  PcKey::end,
        PcKey::pageUp, PcKey::pageDown, PcKey::home, PcKey::end};
    if (number >= 1 && number <= 8) {
        return cursorKey(editingKeys[number - 1], modifiers);
    }
    // F1..F12 are 11..15, 17..21, 23, 24: the gaps are history.
    static constexpr std::array<int, functionKeyCount> functionKeyNumbers = {
        11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < functionKeyCount; ++f) {
        if (functionKeyNumbers[f] == number) {
            return functionKey(f + 1, modifiers);
        }
    }
    return refused;
}

int rxvtModifiers(char final) {
    switch (final) {
    case '^':
        return ctrlBit;
    case '$':
        return shiftBit;
    case '@':
        return ctrlBit | shiftBit;
    default:
        return 0;
    }
}

// Parameters "n;m" as numbers; an empty one counts as 1 (the default); nullopt when they hold
// anything but digits and ';' (private modes, mouse reports), or numbers out of reason.
std::optional<std::vector<int>> numericParameters(std::string_view text) {
    constexpr int largestParameter = 9999;
    std::vector<int> values{0};
    bool digits = false;
    for (char c : text) {
        if (c == ';') {
            values.back() = digits ? values.back() : 1;
            values.push_back(0);
            digits = false;
        } else if (c >= '0' && c <= '9') {
            values.back() = values.back() * 10 + (c - '0');
            digits = true;
            if (values.back() > largestParameter) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    values.back() = digits ? values.back() : 1;
    return values;
}

int modifiersOf(const std::vector<int>& parameters) {
    return parameters.size() >= 2 ? parameters[1] - 1 : 0;
}

EscapeResult finishedSequence(std::string_view parameterText, char final, bool afterSs3) {
    const auto parameters = numericParameters(parameterText);
    if (!parameters || parameters->size() > 2) {
        return refused;
    }
    if (final == '~' || rxvtModifiers(final) != 0) {
        if (afterSs3 || parameterText.empty()) {
            return refused;
        }
        return numberedKey(parameters->front(), modifiersOf(*parameters) | rxvtModifiers(final));
    }
    // SS3 keys may carry the modifier alone ("Esc O 5 P").
    const int modifiers = afterSs3 && parameters->size() == 1 && !parameterText.empty()
                              ? parameters->front() - 1
                              : modifiersOf(*parameters);
    return letterKey(final, modifiers, afterSs3);
}

bool isParameterByte(char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool isIntermediateByte(char c) {
    return c >= 0x20 && c <= 0x2f && c != '$';
}
bool isFinalByte(char c) {
    return (c >= 0x40 && c <= 0x7e) || c == '$';
}

// CSI or SS3 after its two introducing bytes.
EscapeResult controlSequence(std::string_view body, bool afterSs3) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (isFinalByte(c)) {
            if (i + 1 != body.size()) {
                return refused;
            }
            return finishedSequence(body.substr(0, i), c, afterSs3);
        }
        if (!isParameterByte(c) && !isIntermediateByte(c)) {
            return refused;
        }
    }
    return incomplete;
}

// The Linux console's F1..F5: Esc '[' '[' 'A'..'E'.
EscapeResult linuxFunctionKey(std::string_view body) {
    if (body.empty()) {
        return incomplete;
    }
    if (body.size() == 1 && body[0] >= 'A' && body[0] <= 'E') {
        return functionKey(body[0] - 'A' + 1, 0);
    }
    return refused;
}

} // namespace

EscapeResult readEscapeSequence(std::string_view bytes) {
    if (bytes.size() < 2) {
        return incomplete;
    }
    const char second = bytes[1];
    const std::string_view body = bytes.substr(2);
    if (second == '[') {
        if (!body.empty() && body[0] == '[') {
            return linuxFunctionKey(body.substr(1));
        }
        return controlSequence(body, false);
    }
    if (second == 'O') {
        return controlSequence(body, true);
    }
    if (auto key = altKey(second)) {
        return found(*key);
    }
    return {EscapeStatus::escThenRescan, keys::esc};
}

} // namespace amort
