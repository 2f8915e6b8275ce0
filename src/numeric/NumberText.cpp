#include "numeric/NumberText.h"

#include "numeric/DecimalDigits.h"
#include "numeric/DecimalFormFigures.h"
#include "numeric/ExactScaleFigures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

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

// The characters of one figure, written to the caller's buffer of figureCapacity characters.
class FigureText {
public:
    explicit FigureText(char* out) : out_(out) {}

    void put(char c) { out_[size_++] = c; }
    void put(std::string_view text) {
        for (const char c : text) {
            put(c);
        }
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) {
            put(c);
        }
    }
    // `count` places filled from the digits starting at index `from`, "0" beyond their end.
    void putPlaces(const DecimalForm& form, int from, int count) {
        for (int place = from; place < from + count; ++place) {
            put(form.digitAt(place));
        }
    }
    // "E", the sign of the exponent and its magnitude as two digits.
    void putExponent(int exponent) {
        const int magnitude = std::abs(exponent);
        put(exponentMark);
        put(exponent < 0 ? '-' : '+');
        put(static_cast<char>('0' + magnitude / 10 % 10));
        put(static_cast<char>('0' + magnitude % 10));
    }
    std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

void putFreeExponentForm(FigureText& text, const DecimalForm& form) {
    text.put(form.digitAt(0));
    if (form.digitCount() > 1) {
        text.put(pointMark);
        text.put(form.digits().substr(1));
    }
    text.putExponent(form.placesBeforePoint() - 1);
}

void putFreePositionalForm(FigureText& text, const DecimalForm& form) {
    const int places = form.placesBeforePoint();
    if (places <= 0) {
        text.put(pointMark);
        text.repeat('0', -places);
        text.put(form.digits());
    } else if (form.exponent >= 0) {
        text.put(form.digits());
        text.repeat('0', form.exponent);
    } else {
        text.putPlaces(form, 0, places);
        text.put(pointMark);
        text.put(form.digits().substr(static_cast<std::size_t>(places)));
    }
}

// A figure too large for the picture even with "%": five places, two decimals and an exponent
// ("% 15000.00E+06").
std::size_t putAmountExponentForm(const DecimalForm& exact, char* out) {
    const DecimalForm rounded = roundToDigits(exact, amountExponentDigits);
    FigureText text(out);
    text.put(overflowMark);
    text.put(signCharacter(rounded.negative));
    text.putPlaces(rounded, 0, amountExponentPlaces);
    text.put(pointMark);
    text.putPlaces(rounded, amountExponentPlaces, amountDecimals);
    text.putExponent(rounded.placesBeforePoint() - amountExponentPlaces);
    return text.size();
}

// The two decimals of a figure with `places` digits before the point (0 or less below 1).
void putDecimals(FigureText& text, const DecimalForm& cents, int places) {
    const int leadingZeros = places < 0 ? std::min(-places, amountDecimals) : 0;
    text.repeat('0', leadingZeros);
    text.putPlaces(cents, std::max(places, 0), amountDecimals - leadingZeros);
}

template <std::size_t (*into)(Real, char*)> Text figureText(Real x) {
    std::array<char, figureCapacity> chars{};
    return Text(std::string_view(chars.data(), into(x, chars.data())));
}

} // namespace

std::size_t numberToTextByDecimalForm(Real x, char* out) {
    const DecimalForm form = roundToDigits(decimalDigits(x), freeFormDigits);
    FigureText text(out);
    text.put(signCharacter(form.negative));
    if (form.exponent < freeFormSmallestExponent ||
        form.placesBeforePoint() > freeFormLargestPlaces) {
        putFreeExponentForm(text, form);
    } else {
        putFreePositionalForm(text, form);
    }
    return text.size();
}

std::size_t formatAmountByDecimalForm(Real x, char* out) {
    const DecimalForm exact = decimalDigits(x);
    const int signPlaces = exact.negative ? 1 : 0;
    const int centsDigits = exact.placesBeforePoint() + amountDecimals;
    // A value far below a cent keeps its digits: it shows as zero anyway.
    const DecimalForm cents = centsDigits >= 0 ? roundToDigits(exact, centsDigits) : exact;
    const int places = cents.isZero() ? 0 : cents.placesBeforePoint();
    const int over = std::max(places, 0) + signPlaces - amountPlaces;
    if (over > amountMostOverflow) {
        return putAmountExponentForm(exact, out);
    }
    FigureText text(out);
    if (over > 0) {
        text.put(overflowMark);
    } else if (over < 0) {
        // A figure below 1 still takes one place, for its "0".
        text.repeat(' ', places > 0 ? -over : -over - 1);
    }
    if (exact.negative) {
        text.put('-');
    }
    if (places > 0) {
        text.putPlaces(cents, 0, places);
    } else {
        text.put('0');
    }
    text.put(pointMark);
    putDecimals(text, cents, places);
    return text.size();
}

std::size_t numberToTextInto(Real x, char* out) {
    return hasExactScale(x) ? numberToTextOfExactScale(x, out) : numberToTextByDecimalForm(x, out);
}

std::size_t formatAmountInto(Real x, char* out) {
    return hasExactScale(x) ? formatAmountOfExactScale(x, out) : formatAmountByDecimalForm(x, out);
}

Text numberToText(Real x) {
    return figureText<numberToTextInto>(x);
}

Text formatAmount(Real x) {
    return figureText<formatAmountInto>(x);
}

} // namespace amort
