/*
 * Supplies 128-bit whole-number steps for exact conversions: powers of five from a table built at
 * compile time, a rounding right shift and a bit count.
 */
#include "numeric/ExactInteger.h"

#include <array>
#include <bit>

namespace amort {

namespace {

constexpr std::array<Uint128, largestPowerOfFive + 1> fivePowers = [] {
    std::array<Uint128, largestPowerOfFive + 1> powers{};
    Uint128 power = 1;
    for (auto& entry : powers) {
        entry = power;
        // The last pass multiplies beyond 5^55 and wraps, but that product is not stored.
        power *= 5;
    }
    return powers;
}();

constexpr int halfWidth = 64;

using numberFormat::roundsUp;

} // namespace

Uint128 powerOfFive(int n) {
    return fivePowers.at(static_cast<std::size_t>(n));
}

Uint128 shiftRightToNearest(Uint128 value, int shift, bool stickyBelow) {
    // Returns early because half, below, needs a shift of at least 1.
    if (shift == 0) {
        return value;
    }
    const Uint128 kept = value >> shift;
    const Uint128 half = Uint128{1} << (shift - 1);
    const Uint128 dropped = value & ((half << 1) - 1);
    const bool halfOrMore = dropped >= half;
    const bool notExactlyHalf = stickyBelow || (dropped & (half - 1)) != 0;
    // A tie goes to the even neighbour: 22 shifted by 2 is 5.5 and gives 6, while 18 is 4.5 and
    // gives 4.
    return kept + (roundsUp(halfOrMore, notExactlyHalf, (kept & 1) != 0) ? 1 : 0);
}

int bitLength(Uint128 value) {
    const auto high = static_cast<std::uint64_t>(value >> halfWidth);
    if (high != 0) {
        return halfWidth + static_cast<int>(std::bit_width(high));
    }
    return static_cast<int>(std::bit_width(static_cast<std::uint64_t>(value)));
}

} // namespace amort
