#include "numeric/NumberText.h"

#include "numeric/DecimalDigits.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace amort {

namespace {

// The free form shows seven significant digits and switches to the exponent form outside
// 10^-8 .. 10^7.
constexpr int freeFormDigits = 7;
constexpr int freeFormLargestPlaces = 7;
constexpr int freeFormSmallestExponent = -7;

// The picture "######.##": six places before the point, two after.
constexpr int amountPlaces = 6;
constexpr int amountDecimals = 2;
// Up to this many places too many, the figure is written whole behind "%"; beyond, in the
// exponent form with five places before the point.
constexpr int amountMostOverflow = 4;
constexpr int amountExponentPlaces = 5;
constexpr int amountExponentDigits = amountExponentPlaces + amountDecimals;

constexpr char overflowMark = '%';
constexpr char pointMark = '.';
constexpr char exponentMark = 'E';

char signCharacter(bool negative) {
    return negative ? '-' : ' ';
}

// "E", the sign of the exponent and its magnitude as two digits.
void appendExponent(std::string& text, int exponent) {
    const int magnitude = std::abs(exponent);
    text += exponentMark;
    text += exponent < 0 ? '-' : '+';
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
}

// `count` places filled from the digits starting at index `from`, with "0" beyond their end.
void appendPlaces(std::string& text, const std::string& digits, int from, int count) {
    for (int place = from; place < from + count; ++place) {
        text +=
            place < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(place)] : '0';
    }
}

void appendFreeExponentForm(std::string& text, const DecimalForm& form) {
    text += form.digits.front();
    if (form.digitCount() > 1) {
        text += pointMark;
        text.append(form.digits, 1);
    }
    appendExponent(text, form.placesBeforePoint() - 1);
}

void appendFreePositionalForm(std::string& text, const DecimalForm& form) {
    const int places = form.placesBeforePoint();
    if (places <= 0) {
        text += pointMark;
        text.append(static_cast<std::size_t>(-places), '0');
        text += form.digits;
    } else if (form.exponent >= 0) {
        text += form.digits;
        text.append(static_cast<std::size_t>(form.exponent), '0');
    } else {
        text.append(form.digits, 0, static_cast<std::size_t>(places));
        text += pointMark;
        text.append(form.digits, static_cast<std::size_t>(places));
    }
}

// A figure too large for the picture even with "%": five places, two decimals and an exponent
// ("% 15000.00E+06").
Text amountExponentForm(const DecimalForm& exact) {
    const DecimalForm rounded = roundToDigits(exact, amountExponentDigits);
    std::string text(1, overflowMark);
    text += signCharacter(rounded.negative);
    appendPlaces(text, rounded.digits, 0, amountExponentPlaces);
    text += pointMark;
    appendPlaces(text, rounded.digits, amountExponentPlaces, amountDecimals);
    appendExponent(text, rounded.placesBeforePoint() - amountExponentPlaces);
    return Text(text);
}

// The two decimals of a figure with `places` digits before the point (0 or less below 1).
void appendDecimals(std::string& text, const DecimalForm& cents, int places) {
    const int leadingZeros = places < 0 ? std::min(-places, amountDecimals) : 0;
    text.append(static_cast<std::size_t>(leadingZeros), '0');
    appendPlaces(text, cents.digits, std::max(places, 0), amountDecimals - leadingZeros);
}

} // namespace

Text numberToText(Real x) {
    const DecimalForm form = roundToDigits(decimalDigits(x), freeFormDigits);
    std::string text(1, signCharacter(form.negative));
    if (form.exponent < freeFormSmallestExponent ||
        form.placesBeforePoint() > freeFormLargestPlaces) {
        appendFreeExponentForm(text, form);
    } else {
        appendFreePositionalForm(text, form);
    }
    return Text(text);
}

Text formatAmount(Real x) {
    const DecimalForm exact = decimalDigits(x);
    const int signPlaces = exact.negative ? 1 : 0;
    const int centsDigits = exact.placesBeforePoint() + amountDecimals;
    // A value far below a cent keeps its digits: it shows as zero anyway.
    const DecimalForm cents = centsDigits >= 0 ? roundToDigits(exact, centsDigits) : exact;
    const int places = cents.isZero() ? 0 : cents.placesBeforePoint();
    const int over = std::max(places, 0) + signPlaces - amountPlaces;
    if (over > amountMostOverflow) {
        return amountExponentForm(exact);
    }
    std::string text;
    if (over > 0) {
        text += overflowMark;
    } else if (over < 0) {
        // A figure below 1 still takes one place, for its "0".
        text.append(static_cast<std::size_t>(places > 0 ? -over : -over - 1), ' ');
    }
    if (exact.negative) {
        text += '-';
    }
    if (places > 0) {
        appendPlaces(text, cents.digits, 0, places);
    } else {
        text += '0';
    }
    text += pointMark;
    appendDecimals(text, cents, places);
    return Text(text);
}

} // namespace amort
