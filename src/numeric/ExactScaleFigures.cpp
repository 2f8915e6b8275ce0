#include "numeric/ExactScaleFigures.h"

#include "numeric/NumberFormat.h"
#include "numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace amort {

namespace {

using numberFormat::byteBits;
constexpr int largestExactScale = 10;
constexpr std::uint64_t ten = 10;

// 10^0 to 10^19, every power of ten a 64-bit whole number holds.
constexpr int powersInTable = 20;
constexpr std::array<std::uint64_t, powersInTable> powersOfTen = [] {
    std::array<std::uint64_t, powersInTable> powers{};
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

// Inline, so that the parts stay in registers instead of a returned structure.
[[gnu::always_inline]] inline FirstDigits firstDigits(Real x) {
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

// The number of digits of n (1 for 0), from its bit length: a number of b bits has
// floor((b - 1) * log10(2)) + 1 digits, or one more when it reaches the next power of ten.
int digitCount(std::uint64_t n) {
    constexpr int log10Of2Times4096 = 1233;
    constexpr int log10Shift = 12;
    const int bits = static_cast<int>(std::bit_width(n | 1U));
    const int estimate = ((bits - 1) * log10Of2Times4096) >> log10Shift;
    const int next = estimate + 1;
    return next + (next < powersInTable && n >= powersOfTen[next] ? 1 : 0);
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

// Any figure, digit by digit, "%" in front when it is wider than the picture.
std::size_t putAnyCentsPicture(bool negative, std::uint64_t cents, char* out) {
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

// A figure that fits the nine characters, without a branch on its digits: the six places and
// the point as one 8-byte word of digits, the leading zeros then turned into blanks and the last
// of them into the minus sign. Bytes in memory order, the first character in the lowest byte.
constexpr int wholePlaces = 6;
constexpr std::uint64_t allBlanks = 0x2020202020202020;
constexpr std::uint64_t blankToMinus = ' ' ^ '-';

// The two characters of a number below 100 as the low 16 bits of a word.
std::uint64_t digitPairBits(std::uint64_t n) {
    std::uint16_t pair = 0;
    std::memcpy(&pair, &digitPairs[static_cast<std::size_t>(2 * n)], sizeof pair);
    return pair;
}

std::size_t putFittingCentsPicture(bool negative, std::uint64_t cents, char* out) {
    constexpr std::uint64_t hundred = 100;
    constexpr int pairBits = 2 * byteBits;
    const std::uint64_t whole = cents / centsPerUnit;
    const std::uint64_t decimals = digitPairBits(cents % centsPerUnit);
    std::uint64_t word = digitPairBits(whole / (hundred * hundred)) |
                         digitPairBits(whole / hundred % hundred) << pairBits |
                         digitPairBits(whole % hundred) << (2 * pairBits) |
                         std::uint64_t{'.'} << (3 * pairBits) | (decimals & 0xFF) << (7 * byteBits);
    // Blanks in front of the digits, one place fewer when the sign takes it; zero keeps its "0".
    const int blanks = wholePlaces - digitCount(whole);
    const std::uint64_t blankMask = (std::uint64_t{1} << (byteBits * blanks)) - 1;
    word = (word & ~blankMask) | (allBlanks & blankMask);
    const std::uint64_t minusMask = negative ? ~std::uint64_t{0} : 0;
    // A negative figure that fits has a blank to give; the index is kept within the word for
    // the others, whose mask is zero.
    constexpr int byteIndexMask = sizeof word - 1;
    word ^= (blankToMinus << (byteBits * ((blanks - 1) & byteIndexMask))) & minusMask;
    std::memcpy(out, &word, sizeof word);
    out[sizeof word] = static_cast<char>(decimals >> byteBits);
    return pictureWidth;
}

// Up to 999999.99, or 99999.99 when negative, the figure fits the picture.
constexpr std::uint64_t firstWideCents = 100'000'000;

std::size_t putCentsPicture(bool negative, std::uint64_t cents, char* out) {
    if (cents < (negative ? firstWideCents / 10 : firstWideCents)) {
        return putFittingCentsPicture(negative, cents, out);
    }
    return putAnyCentsPicture(negative, cents, out);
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

namespace {

// The free form of seven digits d1..d7 (d1 not zero) times 10^exponent, trailing zeros not yet
// dropped. The positional forms are put together from 8-byte words in a scratch buffer, the
// seven digits as one word and eight zeros as another, and handed on as one block of
// figureCapacity characters; the exponent form, rare, digit by digit.
std::size_t putFreeForm(bool negative, std::uint32_t digits, int exponent, char* out) {
    constexpr int pairBits = 2 * byteBits;
    constexpr std::uint64_t hundred = 100;
    constexpr std::uint64_t allZeros = 0x3030303030303030;
    constexpr std::uint64_t digitZeros = allZeros >> byteBits; // the seven digit bytes
    constexpr std::uint64_t million = hundred * hundred * hundred;
    const std::uint64_t word = std::uint64_t{static_cast<unsigned char>('0' + digits / million)} |
                               digitPairBits(digits / (hundred * hundred) % hundred) << byteBits |
                               digitPairBits(digits / hundred % hundred) << (byteBits + pairBits) |
                               digitPairBits(digits % hundred) << (byteBits + 2 * pairBits);
    // Trailing zeros: the '0' bytes at the top of the seven, found as zero bytes of the word
    // less its zeros (the eighth byte is zero in both).
    const int trailingZeros = std::countl_zero(word ^ digitZeros) / byteBits - 1;
    const int count = freeFormDigits - trailingZeros;
    const int places = freeFormDigits + exponent; // digits before the point
    if (exponent + trailingZeros < freeFormSmallestExponent || places > freeFormLargestPlaces) {
        std::array<char, freeFormDigits + 1> text{};
        std::memcpy(text.data(), &word, sizeof word);
        char* next = out;
        *next++ = negative ? '-' : ' ';
        *next++ = text[0];
        if (count > 1) {
            *next++ = '.';
            next = copy(text.data() + 1, count - 1, next);
        }
        return static_cast<std::size_t>(putExponent(places - 1, next) - out);
    }
    std::array<char, 2 * figureCapacity> scratch{};
    scratch[0] = negative ? '-' : ' ';
    int length = 0;
    if (places <= 0) {
        // ".", -places zeros, the digits: at most six zeros, at most nine characters in all
        scratch[1] = '.';
        std::memcpy(&scratch[2], &allZeros, sizeof allZeros);
        std::memcpy(&scratch[2 - places], &word, sizeof word);
        length = 2 - places + count;
    } else if (places >= count) {
        // the digits and the zeros up to the point, which are the word's trailing zeros
        std::memcpy(&scratch[1], &word, sizeof word);
        length = 1 + places;
    } else {
        // the first `places` digits, ".", the rest, moved up one place
        std::memcpy(&scratch[1], &word, sizeof word);
        const std::uint64_t rest = word >> (byteBits * places);
        std::memcpy(&scratch[2 + places], &rest, sizeof rest);
        scratch[1 + places] = '.';
        length = 2 + count;
    }
    std::memcpy(out, scratch.data(), figureCapacity);
    return static_cast<std::size_t>(length);
}

} // namespace

std::size_t numberToTextOfExactScale(Real x, char* out) {
    const FirstDigits first = firstDigits(x);
    // N has eight or nine digits: one or two to drop.
    constexpr std::uint32_t firstNineDigits = 100'000'000;
    const int dropped = first.digits >= firstNineDigits ? 2 : 1;
    const std::uint32_t digits = dropDigits(first.digits, dropped);
    const int exponent = dropped - first.scale; // the magnitude is digits * 10^exponent
    // A carry out of the first digit: ten million is one million one place up.
    constexpr std::uint32_t carried = 10'000'000;
    if (digits == carried) {
        return putFreeForm(first.negative, carried / 10, exponent + 1, out);
    }
    return putFreeForm(first.negative, digits, exponent, out);
}

} // namespace amort
