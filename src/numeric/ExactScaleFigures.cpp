#include "numeric/ExactScaleFigures.h"

#include "numeric/NumberFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace amort {

namespace {

constexpr int largestExactScale = 10;
constexpr std::uint64_t ten = 10;

constexpr std::array<std::uint64_t, largestExactScale + 1> powersOfTen = [] {
    std::array<std::uint64_t, largestExactScale + 1> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= ten;
    }
    return powers;
}();

// The scale t of an exponent byte E: the smallest t with 2^(E - 129) * 10^t >= 2^24, that is
// 10^t >= 2^(153 - E), and 0 from E = 153 up.
constexpr int firstWholeByte = numberFormat::realSignificandScale + 1;
constexpr std::array<int, lastExactScaleByte - firstExactScaleByte + 1> scaleOfByte = [] {
    std::array<int, lastExactScaleByte - firstExactScaleByte + 1> scales{};
    for (int byte = firstExactScaleByte; byte <= lastExactScaleByte; ++byte) {
        int scale = 0;
        while (byte < firstWholeByte &&
               powersOfTen.at(scale) < (std::uint64_t{1} << (firstWholeByte - byte))) {
            ++scale;
        }
        scales.at(byte - firstExactScaleByte) = scale;
    }
    return scales;
}();
static_assert(scaleOfByte.front() == largestExactScale && scaleOfByte.back() == 0);

// n / 10^d as (n * multiplier) >> shift, exact for every n below 2^30. With shift = 30 + the
// bits of 10^d - 1 and multiplier = ceil(2^shift / 10^d), the product overshoots n / 10^d by
// less than n / 2^shift < 2^-(bits of 10^d - 1) <= 10^-d, too little to reach the next whole
// number, and stays below 2^62.
// At most eight digits are ever dropped: a figure of scale 10 rounded to cents.
constexpr int dividendBits = 30;
constexpr int mostDroppedDigits = largestExactScale - 2;
struct Reciprocal {
    std::uint64_t multiplier;
    int shift;
};
constexpr std::array<Reciprocal, mostDroppedDigits + 1> reciprocals = [] {
    std::array<Reciprocal, mostDroppedDigits + 1> table{};
    for (std::size_t d = 0; d < table.size(); ++d) {
        const std::uint64_t divisor = powersOfTen.at(d);
        const int shift = dividendBits + static_cast<int>(std::bit_width(divisor - 1));
        table.at(d) = {((std::uint64_t{1} << shift) + divisor - 1) / divisor, shift};
    }
    return table;
}();

std::uint32_t divideByPowerOfTen(std::uint32_t n, int d) {
    const Reciprocal& r = reciprocals[d];
    return static_cast<std::uint32_t>((n * r.multiplier) >> r.shift);
}

// The digits of n with the last `dropped` (1 or more) removed, one added to the rest when the
// first removed digit is 5 or more.
std::uint32_t dropDigits(std::uint32_t n, int dropped) {
    const std::uint32_t kept = divideByPowerOfTen(n, dropped);
    const auto rest = static_cast<std::uint32_t>(n - kept * powersOfTen[dropped]);
    const auto half = static_cast<std::uint32_t>(5 * powersOfTen[dropped - 1]);
    return kept + (rest >= half ? 1 : 0);
}

// The first digit step: N = M * 2^e * 10^t rounded to a whole number, ties to even. M * 10^t
// is below 2^58 and the value below 2^29.
struct FirstDigits {
    bool negative;
    std::uint32_t digits; // N, eight or nine digits
    int scale;            // t: the magnitude is N * 10^-t
};

FirstDigits firstDigits(Real x) {
    const int exponentByte = x.exponentByte();
    const int scale = scaleOfByte[exponentByte - firstExactScaleByte];
    const std::uint64_t product = std::uint64_t{x.significand()} * powersOfTen[scale];
    const int binaryExponent = exponentByte - numberFormat::realSignificandScale;
    std::uint64_t whole = 0;
    if (binaryExponent >= 0) {
        whole = product << binaryExponent;
    } else {
        const int shift = -binaryExponent;
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        const std::uint64_t dropped = product & ((half << 1) - 1);
        whole = product >> shift;
        whole +=
            numberFormat::roundsUp(dropped >= half, dropped != half, (whole & 1U) != 0) ? 1 : 0;
    }
    return {x < Real{}, static_cast<std::uint32_t>(whole), scale};
}

int digitCount(std::uint64_t n) {
    int count = 1;
    while (n >= ten) {
        n /= ten;
        ++count;
    }
    return count;
}

constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs.at(2 * i) = static_cast<char>('0' + i / 10);
        pairs.at(2 * i + 1) = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The `count` digits of n, written from the right, two at a time.
void putDigits(std::uint64_t n, int count, char* out) {
    constexpr std::uint64_t hundred = 100;
    while (count >= 2) {
        const auto pair = static_cast<std::size_t>(n % hundred) * 2;
        n /= hundred;
        count -= 2;
        out[count] = digitPairs[pair];
        out[count + 1] = digitPairs[pair + 1];
    }
    if (count == 1) {
        out[0] = static_cast<char>('0' + n);
    }
}

char* repeat(char c, int count, char* out) {
    for (int i = 0; i < count; ++i) {
        *out++ = c;
    }
    return out;
}

char* copy(const char* from, int count, char* out) {
    return std::copy_n(from, count, out);
}

// The picture "######.##" of a whole number of cents: right-aligned in nine characters, or
// whole behind "%" when longer (never more than ten places before the point here).
constexpr int pictureWidth = 9;
constexpr std::uint64_t centsPerUnit = 100;

std::size_t putCentsPicture(bool negative, std::uint64_t cents, char* out) {
    const std::uint64_t whole = cents / centsPerUnit;
    const int wholeDigits = digitCount(whole);
    const int width = (negative ? 1 : 0) + wholeDigits + 3;
    char* next = out;
    if (width > pictureWidth) {
        *next++ = '%';
    } else {
        next = repeat(' ', pictureWidth - width, next);
    }
    if (negative) {
        *next++ = '-';
    }
    putDigits(whole, wholeDigits, next);
    next += wholeDigits;
    *next++ = '.';
    putDigits(cents % centsPerUnit, 2, next);
    return static_cast<std::size_t>(next + 2 - out);
}

// The free form shows seven significant digits and switches to the exponent form outside
// 10^-8 .. 10^7.
constexpr int freeFormDigits = 7;
constexpr int freeFormLargestPlaces = 7;
constexpr int freeFormSmallestExponent = -7;

char* putExponent(int exponent, char* out) {
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    putDigits(static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2, out);
    return out + 2;
}

} // namespace

std::size_t formatAmountOfExactScale(Real x, char* out) {
    constexpr int centsScale = 2;
    const FirstDigits first = firstDigits(x);
    // The figure is rounded at the second decimal: from the scale 3 up digits are dropped,
    // below it the digits are already whole cents.
    const std::uint64_t cents =
        first.scale > centsScale
            ? dropDigits(first.digits, first.scale - centsScale)
            : std::uint64_t{first.digits} * powersOfTen[centsScale - first.scale];
    return putCentsPicture(first.negative, cents, out);
}

std::size_t numberToTextOfExactScale(Real x, char* out) {
    const FirstDigits first = firstDigits(x);
    const int dropped = digitCount(first.digits) - freeFormDigits;
    std::uint32_t digits = dropDigits(first.digits, dropped);
    int exponent = dropped - first.scale; // the magnitude is digits * 10^exponent
    while (digits % ten == 0) {
        digits /= ten;
        ++exponent;
    }
    const int count = digitCount(digits);
    std::array<char, freeFormDigits + 1> text{};
    putDigits(digits, count, text.data());
    const int places = count + exponent; // digits before the point
    char* next = out;
    *next++ = first.negative ? '-' : ' ';
    if (exponent < freeFormSmallestExponent || places > freeFormLargestPlaces) {
        *next++ = text[0];
        if (count > 1) {
            *next++ = '.';
            next = copy(text.data() + 1, count - 1, next);
        }
        next = putExponent(places - 1, next);
    } else if (places <= 0) {
        *next++ = '.';
        next = repeat('0', -places, next);
        next = copy(text.data(), count, next);
    } else if (exponent >= 0) {
        next = copy(text.data(), count, next);
        next = repeat('0', exponent, next);
    } else {
        next = copy(text.data(), places, next);
        *next++ = '.';
        next = copy(text.data() + places, count - places, next);
    }
    return static_cast<std::size_t>(next - out);
}

} // namespace amort
