#include "schedule/FigureValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace amort {

namespace {

// The significant digits of the value without a sign, and where the decimal point goes: the
// value is 0.d1 d2 ... dn x 10^(pointAfter), so "1498644" has its point after 7 digits.
struct ShortestDigits {
    std::array<char, 17> digits{};
    std::size_t count = 0;
    int pointAfter = 0;
    bool negative = false;
};

// Splits the scientific form "-d.ddde+XX" that to_chars writes.
ShortestDigits digitsOf(std::string_view scientific) {
    ShortestDigits shortest;
    shortest.negative = scientific.front() == '-';
    if (shortest.negative) {
        scientific.remove_prefix(1);
    }
    const std::size_t exponentAt = scientific.find('e');
    for (const char code : scientific.substr(0, exponentAt)) {
        if (code != '.') {
            shortest.digits[shortest.count++] = code;
        }
    }
    std::string_view exponent = scientific.substr(exponentAt + 1);
    if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    int power = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
    shortest.pointAfter = power + 1;
    return shortest;
}

// Every Real from 2^-126 up is exactly a float, and a float rounds a decimal to the nearest
// value, ties to even, as a Real does: the float's shortest round trip is the Real's.
ShortestDigits floatDigits(float value) {
    std::array<char, 32> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    return digitsOf({text.data(), static_cast<std::size_t>(written.ptr - text.data())});
}

// The two binades below 2^-126, where a Real keeps 24 bits and a float fewer: the first
// precision whose decimal gives the Real back. Read back through a double, whose rounding lies
// far inside the Real's.
ShortestDigits realDigits(Real x) {
    constexpr int mostDigits = 9; // always enough for 24 bits
    std::array<char, 32> text{};
    std::to_chars_result written{};
    for (int precision = 0; precision < mostDigits; ++precision) {
        written = std::to_chars(text.data(), text.data() + text.size(), x.toDouble(),
                                std::chars_format::scientific, precision);
        double back = 0.0;
        std::from_chars(text.data(), written.ptr, back);
        if (roundToReal(back) == x) {
            break;
        }
    }
    return digitsOf({text.data(), static_cast<std::size_t>(written.ptr - text.data())});
}

// Plain notation for 1e-7 <= |x| < 1e21, as JavaScript writes numbers; else d.ddde+XX.
std::size_t render(const ShortestDigits& shortest, char* out) {
    constexpr int lowestPlainPoint = -6;
    constexpr int highestPlainPoint = 21;
    char* next = out;
    if (shortest.negative) {
        *next++ = '-';
    }
    const std::string_view digits(shortest.digits.data(), shortest.count);
    const int point = shortest.pointAfter;
    if (point > highestPlainPoint || point < lowestPlainPoint) {
        *next++ = digits.front();
        if (digits.size() > 1) {
            *next++ = '.';
            next = std::copy(digits.begin() + 1, digits.end(), next);
        }
        const int power = point - 1;
        *next++ = 'e';
        *next++ = power < 0 ? '-' : '+';
        const int magnitude = std::abs(power);
        if (magnitude < 10) {
            *next++ = '0';
        }
        return static_cast<std::size_t>(std::to_chars(next, next + 4, magnitude).ptr - out);
    }
    if (point <= 0) {
        *next++ = '0';
        *next++ = '.';
        next = std::fill_n(next, -point, '0');
        next = std::copy(digits.begin(), digits.end(), next);
        return static_cast<std::size_t>(next - out);
    }
    const auto whole = static_cast<std::size_t>(point);
    if (digits.size() <= whole) {
        next = std::copy(digits.begin(), digits.end(), next);
        next = std::fill_n(next, whole - digits.size(), '0');
        return static_cast<std::size_t>(next - out);
    }
    next = std::copy(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(whole), next);
    *next++ = '.';
    next = std::copy(digits.begin() + static_cast<std::ptrdiff_t>(whole), digits.end(), next);
    return static_cast<std::size_t>(next - out);
}

} // namespace

std::size_t figureValueInto(Real x, char* out) {
    constexpr double smallestNormalFloat = 0x1p-126;
    const double value = x.toDouble();
    if (value == 0.0) {
        *out = '0';
        return 1;
    }
    const bool floatHoldsIt = std::fabs(value) >= smallestNormalFloat;
    return render(floatHoldsIt ? floatDigits(static_cast<float>(value)) : realDigits(x), out);
}

std::size_t figureExactInto(Real x, char* out) {
    const double value = x.toDouble(); // a Real's 24 bits are held exactly
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    // value = whole x 2^(exponent - 24) with a whole number of 24 bits: as many decimals as binary
    // places after the point, fewer by the whole number's trailing zero bits.
    constexpr int significandBits = 24;
    auto whole = static_cast<long long>(std::ldexp(std::fabs(fraction), significandBits));
    int places = whole == 0 ? 0 : significandBits - exponent;
    while (places > 0 && whole != 0 && whole % 2 == 0) {
        whole /= 2;
        --places;
    }
    const auto written = std::to_chars(out, out + figureExactCapacity, value,
                                       std::chars_format::fixed, std::max(0, places));
    return static_cast<std::size_t>(written.ptr - out);
}

} // namespace amort
