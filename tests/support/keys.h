#pragma once

#include "console/keys/Key.h"

#include <cstddef>
#include <cstdint>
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

// F1..F10 by number.
inline Key functionKey(int number) {
    return extendedKey(static_cast<std::uint8_t>(scanCodes::f1 + number - 1));
}

// Alt with a letter a..z.
inline Key altLetter(char letter) {
    return extendedKey(scanCodes::altLetters.at(static_cast<std::size_t>(letter - 'a')));
}

} // namespace amort
