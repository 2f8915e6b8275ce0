#include "python/PlainFigure.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace amort {

namespace {

constexpr std::array<double, 3> powersOfTen = {1, 10, 100};
// The bits of a double's significand below the 24 that a Real has.
constexpr std::uint64_t bitsBeyondReal = (std::uint64_t{1} << 29) - 1;
// Every whole number below this is a double, and so is its half.
constexpr double exactWholes = 0x1p52;

// A value of at most 24 significant bits times 10^decimals (at most 7 bits) has at most 31:
// the product is exact, so its whole part and fraction are the decimal's, with no rounding.
// Nothing where that does not hold, or where the fraction is a tie (to_chars decides those).
std::optional<std::uint64_t> scaledToNearest(double value, int decimals) {
    if (!std::isnormal(value) || (std::bit_cast<std::uint64_t>(value) & bitsBeyondReal) != 0) {
        return value == 0 ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
    const double scaled = std::fabs(value) * powersOfTen.at(static_cast<std::size_t>(decimals));
    if (!(scaled < exactWholes)) {
        return std::nullopt;
    }
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact: both below 2^52
    if (fraction == 0.5) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

} // namespace

std::string_view plainFigure(double value, int decimals, PlainFigureRoom& room) {
    char* const first = room.data();
    char* const last = room.data() + room.size();
    const std::optional<std::uint64_t> scaled = scaledToNearest(value, decimals);
    if (!scaled) {
        const auto written = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
        return {first, static_cast<std::size_t>(written.ptr - first)};
    }
    char* at = first;
    if (std::signbit(value)) {
        *at++ = '-';
    }
    const auto divisor =
        static_cast<std::uint64_t>(powersOfTen.at(static_cast<std::size_t>(decimals)));
    at = std::to_chars(at, last, *scaled / divisor).ptr;
    if (decimals > 0) {
        *at++ = '.';
        std::uint64_t fraction = *scaled % divisor;
        for (int place = decimals - 1; place >= 0; --place) {
            at[place] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        at += decimals;
    }
    return {first, static_cast<std::size_t>(at - first)};
}

} // namespace amort
