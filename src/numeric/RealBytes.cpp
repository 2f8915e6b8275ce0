#include "numeric/Real.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace amort {

namespace {

// The double holding a nonzero Real: its exponent field is the exponent byte plus this.
constexpr int doubleFractionBits = 52;
constexpr int storedBits = 23;
constexpr std::uint32_t storedMask = (1U << storedBits) - 1;
constexpr std::uint8_t signBit = 0x80;
constexpr std::uint8_t highSignificandMask = 0x7F;
constexpr int byteBits = 8;
// (2^23 + f) * 2^(E - 152)
constexpr int significandScale = 152;

std::uint8_t byteOf(std::uint32_t bits, int index) {
    return static_cast<std::uint8_t>(bits >> (byteBits * index));
}

} // namespace

std::array<std::uint8_t, 4> Real::toBytes() const {
    const int exponent = exponentByte();
    if (exponent == 0) {
        return {0, 0, 0, 0};
    }
    const auto bits = std::bit_cast<std::uint64_t>(value_);
    // A Real uses only the top 23 of the double's 52 fraction bits.
    const auto stored =
        static_cast<std::uint32_t>(bits >> (doubleFractionBits - storedBits)) & storedMask;
    const auto sign = static_cast<std::uint8_t>(std::signbit(value_) ? signBit : 0);
    return {byteOf(stored, 0), byteOf(stored, 1),
            static_cast<std::uint8_t>(sign | byteOf(stored, 2)),
            static_cast<std::uint8_t>(exponent)};
}

Real Real::fromBytes(const std::array<std::uint8_t, 4>& bytes) {
    const int exponent = bytes[3];
    if (exponent == 0) {
        return Real{};
    }
    const std::uint32_t stored =
        bytes[0] | (bytes[1] << byteBits) | ((bytes[2] & highSignificandMask) << (2 * byteBits));
    const double magnitude =
        std::ldexp(static_cast<double>(stored | (1U << storedBits)), exponent - significandScale);
    return Real((bytes[2] & signBit) != 0 ? -magnitude : magnitude);
}

} // namespace amort
