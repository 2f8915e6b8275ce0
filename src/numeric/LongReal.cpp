/*
 * Packs and unpacks the 8-byte form of a LongReal, orders two of them and narrows one to a Real.
 * Unpacking and negation build their results through makeLongReal, which gives zero a single form:
 * exponent 0, significand 0, not negative. The comparison relies on that normalised form, since it
 * orders magnitudes by exponent byte before it looks at the significand.
 */
#include "numeric/LongReal.h"

#include "numeric/Fault.h"
#include "numeric/NumberFormat.h"
#include "numeric/Real.h"

#include <cmath>
#include <cstdint>

namespace amort {

namespace {

using numberFormat::byteBits;
using numberFormat::largestExponentByte;
using numberFormat::signBit;
constexpr int storedBytes = 7; // bytes 0..6 hold the 55 stored bits and the sign
constexpr int exponentIndex = 7;
constexpr int leadingBit = numberFormat::longSignificandBits - 1;
constexpr std::uint64_t leadingOne = std::uint64_t{1} << leadingBit;
// Covers bits 0 to 54; bit 55, the leading 1, is left out because the sign takes its place in the
// stored bytes.
constexpr std::uint64_t storedMask = leadingOne - 1;

// longToReal keeps the top 24 of the 56 significand bits and rounds on the 32 below them.
constexpr int droppedForReal =
    numberFormat::longSignificandBits - numberFormat::realSignificandBits;
constexpr std::uint64_t droppedMask = (std::uint64_t{1} << droppedForReal) - 1;
constexpr std::uint64_t droppedHalf = std::uint64_t{1} << (droppedForReal - 1);
constexpr std::uint64_t realCarry = std::uint64_t{1} << numberFormat::realSignificandBits;
using numberFormat::realSignificandScale;

// The order of two magnitudes, by exponent byte, then by significand.
Order compareMagnitudes(const LongReal& a, const LongReal& b) {
    if (a.exponentByte() != b.exponentByte()) {
        return a.exponentByte() < b.exponentByte() ? Order::less : Order::greater;
    }
    if (a.significand() != b.significand()) {
        return a.significand() < b.significand() ? Order::less : Order::greater;
    }
    return Order::equal;
}

Order reversed(Order order) {
    if (order == Order::less) {
        return Order::greater;
    }
    return order == Order::greater ? Order::less : Order::equal;
}

// -1, 0 or 1: zero lies between the negative and the positive values.
int signRank(const LongReal& x) {
    if (x.isZero()) {
        return 0;
    }
    return x.isNegative() ? -1 : 1;
}

} // namespace

// An exponent of 0 or less yields plain zero and drops the sign, so no negative zero arises. An
// exponent above 255 is not checked here; callers must rule it out first.
LongReal makeLongReal(bool negative, int exponent, std::uint64_t significand) {
    LongReal value;
    if (exponent <= 0 || significand == 0) {
        return value;
    }
    value.negative_ = negative;
    value.exponent_ = exponent;
    value.significand_ = significand;
    return value;
}

LongReal LongReal::fromBytes(const std::array<std::uint8_t, 8>& bytes) {
    std::uint64_t stored = 0;
    // Byte 0 is the least significant, so reading starts at byte 6.
    for (int i = storedBytes - 1; i >= 0; --i) {
        stored = (stored << byteBits) | bytes[i];
    }
    const bool negative = (bytes[storedBytes - 1] & signBit) != 0;
    // The sign bit of byte 6 landed on bit 55; the mask removes it before the implied leading 1
    // goes there. Exponent byte 0 gives zero whatever the other bytes hold.
    return makeLongReal(negative, bytes[exponentIndex], leadingOne | (stored & storedMask));
}

std::array<std::uint8_t, 8> LongReal::toBytes() const {
    std::array<std::uint8_t, 8> bytes{};
    if (isZero()) {
        return bytes;
    }
    std::uint64_t stored = significand_ & storedMask;
    for (int i = 0; i < storedBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(stored);
        stored >>= byteBits;
    }
    if (negative_) {
        bytes[storedBytes - 1] |= signBit;
    }
    bytes[exponentIndex] = static_cast<std::uint8_t>(exponent_);
    return bytes;
}

LongReal LongReal::negated() const {
    return makeLongReal(!negative_, exponent_, significand_);
}

Order compareLongReal(const LongReal& a, const LongReal& b) {
    const int rankA = signRank(a);
    const int rankB = signRank(b);
    if (rankA != rankB) {
        return rankA < rankB ? Order::less : Order::greater;
    }
    if (rankA == 0) {
        return Order::equal;
    }
    const Order magnitudes = compareMagnitudes(a, b);
    // Among negatives the larger magnitude is the lesser value: -3 comes before -2.
    return rankA > 0 ? magnitudes : reversed(magnitudes);
}

// The guard byte with the sticky bit folded in decides as the 32 dropped bits do: above half
// rounds up, below rounds down, exactly half goes to the even neighbour.
Real longToReal(const LongReal& value) {
    if (value.isZero()) {
        return Real{};
    }
    std::uint64_t kept = value.significand() >> droppedForReal;
    const std::uint64_t dropped = value.significand() & droppedMask;
    int exponent = value.exponentByte();
    if (numberFormat::roundsUp(dropped >= droppedHalf, dropped != droppedHalf, (kept & 1U) != 0)) {
        ++kept;
        // Rounding up FFFFFF hex gives 2^24, one bit too many; halving it to 2^23 and raising the
        // exponent keeps the value.
        if (kept == realCarry) {
            kept >>= 1U;
            ++exponent;
        }
    }
    // Tested after rounding, because the carry can lift exponent 255 to 256.
    if (exponent > largestExponentByte) {
        throw Fault{FaultKind::overflow};
    }
    // Exact, as 24 bits fit a double: 1 has kept = 2^23 and exponent 129, giving 2^23 * 2^(129 -
    // 152) = 1.
    const double magnitude = std::ldexp(static_cast<double>(kept), exponent - realSignificandScale);
    return Real::exact(value.isNegative() ? -magnitude : magnitude);
}

} // namespace amort
