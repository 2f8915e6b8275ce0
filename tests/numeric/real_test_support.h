#pragma once

#include "numeric/Fault.h"
#include "numeric/LongReal.h"
#include "numeric/Real.h"
#include "support/faults.h"

#include <array>
#include <bit>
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

using RealBytes = std::array<std::uint8_t, 4>;

constexpr int fractionBits = 23;
constexpr std::uint32_t fractionMask = (1U << fractionBits) - 1;

// The Real bytes of a normal IEEE single whose exponent byte fits: the same bits, with the
// exponent byte two above the biased exponent.
inline RealBytes realBytesOf(float value) {
    constexpr int ieeeExponentOffset = 2;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t fraction = bits & fractionMask;
    const std::uint32_t field = (bits >> fractionBits) & 0xFFU;
    return {static_cast<std::uint8_t>(fraction), static_cast<std::uint8_t>(fraction >> 8),
            static_cast<std::uint8_t>(((bits >> 31) << 7) | (fraction >> 16)),
            static_cast<std::uint8_t>(field + ieeeExponentOffset)};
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
