#pragma once

#include "schedule/LoanOutcome.h"
#include "system/LargeBlock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace amort {

// One column of a frame: a buffer of plain values that a numpy array can take over as it is (the
// buffer, not a copy). The values are not initialised when it is made: the threads that fill a
// frame write every one of them, and touch its pages for the first time as they do, on their own
// cores rather than all on one. A large column is in huge pages (LargeBlock).
template <class T> class FrameColumn {
public:
    FrameColumn() = default;
    explicit FrameColumn(std::size_t size) : block_(size * sizeof(T)), size_(size) {}

    T* data() { return static_cast<T*>(block_.data()); }
    const T* data() const { return static_cast<const T*>(block_.data()); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    // Keeps the first `size` values where they are (LargeBlock::shrink).
    void shrink(std::size_t size) {
        size_ = std::min(size, size_);
        block_.shrink(size_ * sizeof(T));
    }
    // Makes room for `size` values, keeping those before; the values may move.
    void resize(std::size_t size) {
        block_.resize(size * sizeof(T));
        size_ = size;
    }
    // Hands the buffer over, to be given back when its block goes.
    LargeBlock release() {
        size_ = 0;
        return std::move(block_);
    }

private:
    LargeBlock block_;
    std::size_t size_ = 0;
};

// A value of a column that may be missing: pandas' nullable integers keep the values and a mask
// of the missing ones side by side.
template <class T> struct MaskedColumn {
    FrameColumn<T> values;
    FrameColumn<bool> missing;

    MaskedColumn() = default;
    explicit MaskedColumn(std::size_t size) : values(size), missing(size) {}
    void set(std::size_t index, T value) {
        values[index] = value;
        missing[index] = false;
    }
    void clear(std::size_t index) {
        values[index] = T{};
        missing[index] = true;
    }
    void shrink(std::size_t size) {
        values.shrink(size);
        missing.shrink(size);
    }
    void resize(std::size_t size) {
        values.resize(size);
        missing.resize(size);
    }
};

// The texts of a column where they are not the plain form of its value: few, so they are kept as
// (row, text) pairs rather than a text a row.
using SparseTexts = std::vector<std::pair<std::size_t, std::string>>;

// The figures of a row whose texts a frame may carry beside their values.
enum class RowFigure { number, interest, principal, balance, totalInterest };
inline constexpr std::size_t rowFigureCount = 5;

// The shown texts of rows that are not plain: each figure's text where it is not its value
// written plainly (to the cent, or whole for the number), and the year's text where it is not the
// year's number.
struct ShownTexts {
    std::array<SparseTexts, rowFigureCount> figures;
    SparseTexts years;

    // Appends `other`, whose rows are numbered from 0, as the rows from `first` on.
    void append(const ShownTexts& other, std::size_t first);
};

// The error of a loan, as codes into fixed tables (frameErrorTexts, frameErrorFields) so that a
// column of them needs no text a loan: -1 where the loan has none.
struct LoanColumns {
    FrameColumn<std::int64_t> loan; // the line number
    FrameColumn<double> amount;     // NaN where the loan has no summary
    FrameColumn<double> rate;       // the annual rate as a fraction
    FrameColumn<double> term;
    FrameColumn<double> payment;
    FrameColumn<std::int8_t> error;
    FrameColumn<std::int8_t> field;
    MaskedColumn<std::int8_t> beeps;
    MaskedColumn<std::int16_t> step;
    MaskedColumn<std::int16_t> fields;
    // With ids: each loan's id as a code into `idTexts`, the distinct ids as the records show
    // them, in the order they first come.
    FrameColumn<std::int32_t> id;
    std::vector<std::string> idTexts;
    // The one-line report of each loan's error ("rate: ?Redo from start"); empty where none.
    std::vector<std::string> descriptions;

    explicit LoanColumns(std::size_t loans = 0, bool withIds = false);
    // Makes room for `loans` (the id column only with ids), keeping those before.
    void resize(std::size_t loans, bool withIds);
    // Keeps the first `loans`.
    void shrink(std::size_t loans);

    // Calls `visit` with every column of values (the masks included).
    template <class Visit> void forEachColumn(Visit&& visit) {
        visit(loan);
        visit(amount);
        visit(rate);
        visit(term);
        visit(payment);
        visit(error);
        visit(field);
        visit(beeps.values);
        visit(beeps.missing);
        visit(step.values);
        visit(step.missing);
        visit(fields.values);
        visit(fields.missing);
        visit(id);
    }
};

struct RowColumns {
    FrameColumn<std::int64_t> loan;
    FrameColumn<std::int32_t> number;
    FrameColumn<std::int8_t> month;  // 1 for JAN .. 12 for DEC
    MaskedColumn<std::int16_t> year; // missing where the year's text is not a whole number
    FrameColumn<double> interest;
    FrameColumn<double> principal;
    FrameColumn<double> balance;
    FrameColumn<double> totalInterest;
    FrameColumn<std::int32_t> id; // with ids: the loan's code into LoanColumns::idTexts
    ShownTexts shown;             // with shown texts

    explicit RowColumns(std::size_t rows = 0, bool withIds = false);
    // Makes room for `rows` (the id column only with ids), keeping those before.
    void resize(std::size_t rows, bool withIds);

    // Calls `visit` with every column of values (the year's mask included).
    template <class Visit> void forEachColumn(Visit&& visit) {
        visit(loan);
        visit(number);
        visit(month);
        visit(year.values);
        visit(year.missing);
        visit(interest);
        visit(principal);
        visit(balance);
        visit(totalInterest);
        visit(id);
    }
};

// The name of a row's month (1 to 12) as its record shows it: "JAN" .. "DEC".
std::string_view monthNameOf(std::int8_t month);

// The texts the error codes stand for: "?Redo from start", "Overflow", ..., each once.
const std::vector<std::string>& frameErrorTexts();
// The answers an error may name: "amount", "rate", "term", "month", "year", "id", "line".
const std::vector<std::string>& frameErrorFields();

// The row count a loan's schedule can reach: its whole payment count, none for a loan that
// already has its error. A fatal error while listing ends it sooner.
std::size_t mostRowsOf(const LoanOutcome& outcome);

// Writes the loan's entry at `index` of `loans`: its number, summary values and error; call it
// after writeRows, which may give the loan its error.
void writeLoanEntry(const LoanOutcome& outcome, std::size_t index, LoanColumns& loans);

// Lists the loan's rows into `rows` from `first` on (room for mostRowsOf rows; `id` is the loan's
// id code, unused without ids) and returns how many it wrote. With `shown`, the rows' texts that
// are not plain go there, numbered from 0 for the loan's first row.
std::size_t writeRows(LoanOutcome& outcome, std::size_t first, std::int32_t id, RowColumns& rows,
                      ShownTexts* shown);

} // namespace amort
