#pragma once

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

} // namespace amort
