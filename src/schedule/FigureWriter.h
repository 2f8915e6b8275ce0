#pragma once

#include "numeric/Real.h"
#include "numeric/Text.h"
#include "reports/Figures.h"
#include "schedule/FigureValue.h"
#include "schedule/RowText.h"
#include "schedule/ScheduleWriters.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace amort {

// A figure or a typed text without its leading blanks, as scripts want it.
inline std::string_view trimmed(const Text& text) {
    const std::string_view bytes = text.bytes();
    return bytes.substr(std::min(bytes.find_first_not_of(' '), bytes.size()));
}

// What a figure of the CSV and JSON records is: an amount, a payment number, or a figure in the
// free form of the summary (rate, term).
enum class FigureKind { amount, rowNumber, free };

// How one loan's figures are written: the listing's characters without their leading blanks, or
// the value behind them.
class FigureWriter {
public:
    using FigureForm = WriterSetting::FigureForm;

    explicit FigureWriter(FigureForm form) : form_(form) {}

    bool asValues() const { return form_ != FigureForm::shown; }

    // The figure of `x` without quotes; `shown` is the summary's own text of a free figure.
    template <class Out>
    void append(Real x, FigureKind kind, Out& out, const Text* shown = nullptr) const {
        if (form_ == FigureForm::exact) {
            std::array<char, figureExactCapacity> exact{};
            put(out, std::string_view(exact.data(), figureExactInto(x, exact.data())));
        } else if (asValues()) {
            std::array<char, RowText::widestMove> value{};
            static_assert(figureValueCapacity <= RowText::widestMove);
            putFigure(out, value.data(), figureValueInto(x, value.data()));
        } else if (kind == FigureKind::amount) {
            putTrimmed(out, amountFigure(x));
        } else if (kind == FigureKind::rowNumber) {
            putTrimmed(out, rowNumberFigure(x));
        } else {
            put(out, trimmed(*shown));
        }
    }

private:
    static void putFigure(RowText& out, const char* text, std::size_t length) {
        out.putWithin<RowText::widestMove>(text, length);
    }
    static void putFigure(std::string& out, const char* text, std::size_t length) {
        out.append(text, length);
    }
    // The figure from its first character that is not a blank: at most fourteen of the sixteen
    // moved, all within the figure's room.
    static void putTrimmed(RowText& out, const Figure& figure) {
        const std::string_view text = figure.trimmed();
        static_assert(figureCapacity <= 16 && figureCapacity + 16 <= sizeof(Figure::chars));
        out.putWithin<16>(text.data(), text.size());
    }
    static void putTrimmed(std::string& out, const Figure& figure) { out += figure.trimmed(); }

    FigureForm form_;
};

} // namespace amort
