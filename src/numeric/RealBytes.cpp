/*
 * Converts a Real to and from four bytes: the stored significand bits lowest byte first, the sign
 * in the top bit of the third byte, the exponent byte last. Both directions treat exponent byte 0
 * as zero and otherwise carry the significand bits over unchanged, so nothing is rounded.
 */
#include "numeric/NumberFormat.h"
#include "numeric/Real.h"

#include <bit>
#include <cstdint>

namespace amort {

namespace {

using numberFormat::byteBits;
using numberFormat::signBit;
constexpr std::uint8_t highStoredMask = 0x7F;
constexpr int exponentIndex = 3;

std::uint8_t byteOf(std::uint32_t bits, int index) {
    return static_cast<std::uint8_t>(bits >> (byteBits * index));
}

// The float field that holds the exponent byte E (1 to 255).
std::uint32_t fieldOfExponentByte(int exponentByte) {
    switch (exponentByte) {
    case 1:
        return realDetail::firstBinadeField;
    case 2:
        return realDetail::secondBinadeField;
    default:
        // E = 129 gives field 127, the float 1.0.
        return static_cast<std::uint32_t>(exponentByte - numberFormat::ieeeExponentOffset);
    }
}

} // namespace

std::array<std::uint8_t, 4> Real::toBytes() const {
    const int exponent = exponentByte();
    if (exponent == 0) {
        return {0, 0, 0, 0};
    }
    const std::uint32_t bits = realDetail::bitsOf(*this);
    const std::uint32_t stored = bits & realDetail::storedMask;
    const auto sign = static_cast<std::uint8_t>((bits & realDetail::signMask) != 0 ? signBit : 0);
    // The third byte has room for the sign because the significand's leading 1 is not stored.
    return {byteOf(stored, 0), byteOf(stored, 1),
            static_cast<std::uint8_t>(sign | byteOf(stored, 2)),
            static_cast<std::uint8_t>(exponent)};
}

Real Real::fromBytes(const std::array<std::uint8_t, 4>& bytes) {
    const int exponent = bytes[exponentIndex];
    // Zero whatever the other bytes hold; fieldOfExponentByte has no field for 0.
    if (exponent == 0) {
        return Real{};
    }
    // 75 CD 8D 84 gives stored bits 0x0DCD75, a minus sign and E = 132: -8.86266041.
    const std::uint32_t stored =
        bytes[0] | (bytes[1] << byteBits) | ((bytes[2] & highStoredMask) << (2 * byteBits));
    const std::uint32_t sign = (bytes[2] & signBit) != 0 ? realDetail::signMask : 0;
    return Real(std::bit_cast<float>(
        sign | (fieldOfExponentByte(exponent) << realDetail::fieldShift) | stored));
}

} // namespace amort
