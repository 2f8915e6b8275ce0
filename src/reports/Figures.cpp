#include "reports/Figures.h"

#include "console/screen/Cp437.h"
#include "console/screen/Fit.h"
#include "console/screen/TextScreen.h"
#include "numeric/NumberText.h"
#include "numeric/Step.h"
#include "reports/ListingLines.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace amort {

namespace {

constexpr std::size_t numberWidth = 4;
constexpr int freeFigureWidth = 9;
constexpr int screenWidth = TextScreen::columns;
const Real percent = Real::exact(100);

// How a line keeps the codes it is given: as they are (a Text of the screen's codes), or as the
// UTF-8 of their glyphs.
enum class Codes { raw, glyphs };

// Lines of the 80-column screen, for the listings' shared line writers: the cursor column, the
// fit rule, tabs and the wrap at column 80, as the screen's writeText, tabTo and endLine have
// them.
class ScreenLine {
public:
    ScreenLine(std::string& out, Codes codes) : out_(out), codes_(codes) {}

    void writeText(const Text& text, Fit fit = Fit::apply) { writeChars(text.bytes(), fit); }
    void writeChars(std::string_view text, Fit fit = Fit::apply) {
        if (startsNewLine(fit, column_, static_cast<int>(text.size()), screenWidth)) {
            endLine();
        }
        for (const char code : text) {
            put(code);
        }
    }
    void tabTo(int column) {
        const int target = tabTarget(column, screenWidth);
        if (column_ > target) {
            endLine();
        }
        while (column_ < target) {
            put(' ');
        }
    }
    void endLine() {
        out_ += '\n';
        column_ = 1;
    }

private:
    void put(char code) {
        if (codes_ == Codes::raw || isPrintableAscii(code)) {
            out_ += code;
        } else {
            appendCp437Utf8(static_cast<std::uint8_t>(code), out_);
        }
        if (++column_ > screenWidth) {
            endLine();
        }
    }

    std::string& out_;
    Codes codes_;
    int column_ = 1;
};

Text freeFigure(Real value) {
    return rightAlign(numberToText(value), freeFigureWidth);
}

// The free form of a whole number from 0 to 9999999 is a blank and its digits (seven
// significant digits hold it exactly), so its last four characters are the number's last four
// digits, after blanks when it has fewer: every payment number of a schedule that ends.
constexpr double firstUnheldWhole = 10000000;

Figure wholeRowNumberFigure(std::uint32_t whole) {
    Figure figure;
    figure.length = numberWidth;
    for (std::size_t place = numberWidth; place-- > 0;) {
        figure.chars[place] =
            whole == 0 && place < numberWidth - 1 ? ' ' : static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    return figure;
}

} // namespace

Text rightAlign(const Text& text, int width) {
    static const Text blankPad = repeatChar(blankPadLength, ' ');
    return rightText(joinText(blankPad, text), width);
}

std::string_view Figure::trimmed() const {
    std::size_t first = 0;
    while (first < length && chars[first] == ' ') {
        ++first;
    }
    return {chars.data() + first, length - first};
}

Figure amountFigure(Real x) {
    Figure figure;
    figure.length = formatAmountInto(x, figure.chars.data());
    return figure;
}

// The number's free form in the field of four: cut to its last four characters, or after blanks.
Figure rowNumberFigure(Real x) {
    const double value = x.toDouble();
    if (value >= 0 && value < firstUnheldWhole && value == static_cast<std::uint32_t>(value)) {
        return wholeRowNumberFigure(static_cast<std::uint32_t>(value));
    }
    std::array<char, figureCapacity> free{};
    const std::size_t length = numberToTextInto(x, free.data());
    Figure figure;
    figure.length = numberWidth;
    const std::size_t blanks = length < numberWidth ? numberWidth - length : 0;
    std::fill_n(figure.chars.begin(), blanks, ' ');
    std::copy(free.begin() + static_cast<std::ptrdiff_t>(length + blanks - numberWidth),
              free.begin() + static_cast<std::ptrdiff_t>(length),
              figure.chars.begin() + static_cast<std::ptrdiff_t>(blanks));
    return figure;
}

RowFigures rowFigures(const ScheduleRow& row) {
    return {rowNumberFigure(row.paymentNumber), amountFigure(row.interest),
            amountFigure(row.principal), amountFigure(row.balance),
            amountFigure(row.totalInterest)};
}

Text rateFigure(Real annualRate) {
    return freeFigure(percent * annualRate);
}

Text termFigure(Real termYears) {
    return freeFigure(termYears);
}

SummaryFigures summaryFigures(const LoanTerms& terms, const Payment& payment, int rateStep) {
    return {formatAmount(terms.amount),
            atStep(rateStep, [&] { return rateFigure(terms.annualRate); }),
            termFigure(terms.termYears), formatAmount(payment.monthlyPayment)};
}

Text rowLine(const ScheduleRow& row) {
    std::string bytes;
    ScreenLine line(bytes, Codes::raw);
    writePaymentRow(line, row, screenRowSteps);
    return Text(bytes);
}

Text headingLine() {
    std::string bytes;
    ScreenLine line(bytes, Codes::raw);
    writeHeadingLine(line);
    return Text(bytes);
}

Text summaryLines(const LoanTerms& terms, const Payment& payment) {
    std::string bytes;
    ScreenLine line(bytes, Codes::raw);
    writeSummaryLines(line, terms, payment, screenSummarySteps);
    return Text(bytes);
}

void appendShownRowLine(const ScheduleRow& row, std::string& out) {
    ScreenLine line(out, Codes::glyphs);
    writePaymentRow(line, row, screenRowSteps);
}

void appendShownHeadingLine(std::string& out) {
    ScreenLine line(out, Codes::glyphs);
    writeHeadingLine(line);
}

void appendShownSummaryLines(const LoanTerms& terms, const Payment& payment, std::string& out) {
    ScreenLine line(out, Codes::glyphs);
    writeSummaryLines(line, terms, payment, screenSummarySteps);
}

} // namespace amort
