#include "numeric/NumberSyntax.h"

#include "numeric/Fault.h"

#include <algorithm>

namespace amort {

namespace {

constexpr int endOfText = -1;

// N takes in digits only while it is below 1999 hex * 2^48; the largest N, just below ten times
// that, still fits 64 bits.
constexpr std::uint64_t digitThreshold = std::uint64_t{0x1999} << 48;
// An exponent is held at this value however many digits it has.
constexpr int largestExponent = 32767;
// &-numbers are 16-bit two's complement.
constexpr std::uint32_t largestAmpersandValue = 0xFFFF;
constexpr std::uint32_t ampersandSignBit = 0x8000;
constexpr std::uint32_t ampersandModulus = 0x10000;
constexpr int hexBase = 16;
constexpr int octalBase = 8;
constexpr int decimalBase = 10;

// The characters of a text one by one, spacing skipped before each, letters in upper case.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The next character without taking it; endOfText when only spacing is left.
    int peek() {
        while (next_ < text_.size() && isSpacing(text_[next_])) {
            ++next_;
        }
        if (next_ == text_.size()) {
            return endOfText;
        }
        const auto code = static_cast<unsigned char>(text_[next_]);
        return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    }
    void take() { ++next_; }
    // Takes the next character when it is `wanted`.
    bool takeIf(int wanted) {
        if (peek() != wanted) {
            return false;
        }
        take();
        return true;
    }
    // The value of the next character as a digit of `base`, or -1 when it is none.
    int peekDigit(int base) {
        const int c = peek();
        int value = -1;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'A' && c <= 'Z') {
            value = c - 'A' + decimalBase;
        }
        return value < base ? value : -1;
    }
    std::size_t position() const { return next_; }

private:
    std::string_view text_;
    std::size_t next_ = 0;
};

// &H1F, &O17 or &17: a 16-bit two's-complement whole number.
void scanAmpersandNumber(Scanner& scanner, ScannedNumber& number) {
    int base = octalBase;
    if (scanner.takeIf('H')) {
        base = hexBase;
    } else {
        scanner.takeIf('O');
    }
    std::uint32_t value = 0;
    for (int digit = scanner.peekDigit(base); digit >= 0; digit = scanner.peekDigit(base)) {
        scanner.take();
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > largestAmpersandValue) {
            throw Fault{FaultKind::overflow};
        }
    }
    number.negative = (value & ampersandSignBit) != 0;
    number.digits = number.negative ? ampersandModulus - value : value;
}

// Digits with at most one point, forming N exactly up to 19 digits.
void scanDecimalDigits(Scanner& scanner, ScannedNumber& number) {
    if (!scanner.takeIf('+')) {
        number.negative = scanner.takeIf('-');
    }
    bool afterPoint = false;
    while (true) {
        const int digit = scanner.peekDigit(decimalBase);
        if (digit < 0) {
            if (afterPoint || !scanner.takeIf('.')) {
                return;
            }
            afterPoint = true;
            continue;
        }
        scanner.take();
        if (number.digits < digitThreshold) {
            number.digits = number.digits * decimalBase + static_cast<std::uint64_t>(digit);
            number.decimalExponent -= afterPoint ? 1 : 0;
        } else {
            number.decimalExponent += afterPoint ? 0 : 1;
            number.inexact = number.inexact || digit != 0;
        }
    }
}

// A type mark (no effect) or an exponent letter with its signed, held value.
void scanSuffix(Scanner& scanner, ScannedNumber& number) {
    if (scanner.takeIf('%') || scanner.takeIf('#') || scanner.takeIf('!')) {
        return;
    }
    if (!scanner.takeIf('E') && !scanner.takeIf('D')) {
        return;
    }
    bool negative = false;
    if (!scanner.takeIf('+')) {
        negative = scanner.takeIf('-');
    }
    int exponent = 0;
    for (int digit = scanner.peekDigit(decimalBase); digit >= 0;
         digit = scanner.peekDigit(decimalBase)) {
        scanner.take();
        exponent = std::min(exponent * decimalBase + digit, largestExponent);
    }
    number.decimalExponent += negative ? -exponent : exponent;
}

} // namespace

bool isSpacing(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool onlySpacingFrom(std::string_view text, std::size_t from) {
    const std::string_view rest = text.substr(std::min(from, text.size()));
    return std::all_of(rest.begin(), rest.end(), isSpacing);
}

ScannedNumber scanNumber(std::string_view text) {
    Scanner scanner(text);
    ScannedNumber number;
    if (scanner.takeIf('&')) {
        scanAmpersandNumber(scanner, number);
    } else {
        scanDecimalDigits(scanner, number);
    }
    scanSuffix(scanner, number);
    number.end = scanner.position();
    return number;
}

} // namespace amort
