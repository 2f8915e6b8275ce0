#pragma once

#include "console/Key.h"

#include <ostream>

namespace amort {

// A failure message shows a key as the program sees it: "code 27" or "extended 59".
inline void PrintTo(const Key& key, std::ostream* out) {
    if (key.isExtended()) {
        *out << "extended " << static_cast<int>(key.scan);
    } else {
        *out << "code " << static_cast<int>(key.code);
    }
}

} // namespace amort

namespace amort::keys {

inline constexpr Key enter = ordinaryKey(13);
inline constexpr Key esc = ordinaryKey(27);
inline constexpr Key backspace = ordinaryKey(8);
inline constexpr Key tab = ordinaryKey(9);
inline constexpr Key ctrlC = ordinaryKey(3);
inline constexpr Key left = extendedKey(75);
inline constexpr Key right = extendedKey(77);
inline constexpr Key end = extendedKey(79);
inline constexpr Key ctrlEnd = extendedKey(117);
inline constexpr Key ins = extendedKey(82);
inline constexpr Key del = extendedKey(83);
inline constexpr Key home = extendedKey(71);
inline constexpr Key up = extendedKey(72);
inline constexpr Key down = extendedKey(80);
inline constexpr Key f1 = extendedKey(59);

} // namespace amort::keys
