#pragma once

#include "numeric/LongReal.h"
#include "numeric/Real.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace amort::testing {

// Bytes as written in the tables of these tests: "5C 8F 42 7D", byte 0 first.
template <std::size_t count> std::string hexBytes(const std::array<std::uint8_t, count>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += (i == 0 ? "" : " ");
        text += pair;
    }
    return text;
}

template <std::size_t count> std::array<std::uint8_t, count> parseBytes(std::string_view text) {
    std::array<std::uint8_t, count> bytes{};
    std::istringstream in{std::string(text)};
    for (auto& byte : bytes) {
        unsigned value = 0;
        in >> std::hex >> value;
        byte = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

inline std::string hexBytes(Real x) {
    return hexBytes(x.toBytes());
}
inline std::string hexBytes(const LongReal& x) {
    return hexBytes(x.toBytes());
}
inline Real realFromHex(std::string_view text) {
    return Real::fromBytes(parseBytes<4>(text));
}
inline LongReal longFromHex(std::string_view text) {
    return LongReal::fromBytes(parseBytes<8>(text));
}

} // namespace amort::testing
