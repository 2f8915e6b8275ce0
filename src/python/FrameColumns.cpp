/*
 * Turns computed loans into entries of a frame's typed columns: one entry for a loan, one for each
 * row of its schedule, with errors held as small codes into fixed tables. mostRowsOf gives the
 * room a loan needs, by which the caller places it; writeRows then fills that range and may give
 * the outcome an error, so writeLoanEntry, which reads that error, comes after it. The buffers
 * start uninitialised, so the writers also store something where a value is missing. Threads can
 * write different loans side by side, because a loan touches only its own indices and the shared
 * tables are only read once built.
 */
#include "python/FrameColumns.h"

#include "python/PlainFigure.h"
#include "reports/Figures.h"
#include "schedule/LoanErrorText.h"
#include "schedule/Overloaded.h"
#include "schedule/ShownText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace amort {

namespace {

// The double columns have no mask beside them, so a missing value is marked in the column itself.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t monthNameLength = 3;
constexpr int monthCount = 12;
constexpr int yearDigits = 4;

// The errors that are not a fault of a step; the faults follow, one text each.
const std::array<LoanError, 6> inputErrorKinds = {
    RefusedAnswer{}, OverflowAnswer{}, TooLongAnswer{},
    InvalidMonth{},  FieldCount{},     EndlessSchedule{},
};
constexpr std::array faultKinds = {
    FaultKind::illegalFunctionCall, FaultKind::overflow,    FaultKind::divisionByZero,
    FaultKind::deviceTimeout,       FaultKind::deviceFault, FaultKind::outOfPaper,
    FaultKind::deviceUnavailable,
};

// A text's position here is its code. Kinds that share a text share the code of its first place,
// so reordering the lists above can change the codes. At most 13 texts can come of them, well
// within the std::int8_t that holds a code.
std::vector<std::string> allErrorTexts() {
    std::vector<std::string> texts;
    const auto add = [&](std::string_view text) {
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.emplace_back(text);
        }
    };
    for (const LoanError& error : inputErrorKinds) {
        add(errorText(error));
    }
    for (const FaultKind fault : faultKinds) {
        add(faultMessage(fault));
    }
    return texts;
}

// A text outside the table throws rather than giving -1, which in the columns means that the loan
// has no error. The cast is unchecked, so the table must be short enough for Code.
template <class Code> Code codeIn(const std::vector<std::string>& table, std::string_view text) {
    const auto found = std::find(table.begin(), table.end(), text);
    if (found == table.end()) {
        throw std::logic_error("a loan error outside the frame's table: " + std::string(text));
    }
    return static_cast<Code>(found - table.begin());
}

// For an empty or all-blank text the search gives npos, at which substr would throw; the minimum
// makes it the text's size, so the result is empty.
std::string_view withoutLeadingBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool isMonthName(std::string_view name, int month) {
    return name == monthNameOf(static_cast<std::int8_t>(month));
}

// The year a row's text shows, when it is a whole number: the text is at most four characters,
// so the number fits. A text such as ".5E3" (a year answer of 1.5E3) is none.
std::optional<std::int16_t> yearNumber(std::string_view text) {
    // The sign is not counted as a digit, and a lone "-" has none and is refused. Four digits make
    // 9999 at most, which a std::int16_t holds.
    const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    if (digits == 0 || digits > yearDigits) {
        return std::nullopt;
    }
    std::int16_t year = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), year);
    // from_chars stops without a problem at the first character that is no digit: "19.5" would
    // pass as 19 if the end were not compared too.
    if (problem != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return year;
}

// The month and year of a loan's rows, row after row: each month is most often the one after the
// last, and a year's text stands for twelve rows, so both are looked up only when they change.
class RowDates {
public:
    // Every month position is 3 x whole - 2 for a whole from 1 to 12 (entry/MonthYear), so the
    // name is always one of the twelve.
    std::int8_t month(const Text& name) {
        // After 12 the guess is 12 % 12 + 1 = 1, and before the first row month_ is 0, which also
        // gives 1.
        const int next = month_ % monthCount + 1;
        if (!isMonthName(name.bytes(), next)) {
            // The guess fails typically at a loan's first row, when the schedule starts in a month
            // other than January; the search then sets the month from which the next guesses go
            // on.
            const int* found = std::find_if(allMonths.begin(), allMonths.end(), [&](int month) {
                return isMonthName(name.bytes(), month);
            });
            if (found == allMonths.end()) {
                throw std::logic_error("a row's month is none of the twelve");
            }
            month_ = *found;
            return static_cast<std::int8_t>(month_);
        }
        month_ = next;
        return static_cast<std::int8_t>(month_);
    }

    // The year's text without its leading blanks, and its number.
    std::pair<std::string_view, std::optional<std::int16_t>> year(const Text& yearText) {
        // The view handed back is of the caller's text, not of the copy in text_, so it must not
        // be kept longer than the row.
        const std::string_view text = withoutLeadingBlanks(yearText.bytes());
        if (!known_ || text != text_) {
            text_.assign(text);
            year_ = yearNumber(text);
            known_ = true;
        }
        return {text, year_};
    }

private:
    static constexpr std::array<int, monthCount> allMonths = {1, 2, 3, 4,  5,  6,
                                                              7, 8, 9, 10, 11, 12};
    int month_ = 0;
    bool known_ = false;
    std::string text_;
    std::optional<std::int16_t> year_;
};

// A row without an entry in `texts` is thus one whose text can be written again from its value
// alone.
void keepShownFigure(const Figure& figure, Real value, int decimals, std::size_t row,
                     SparseTexts& texts) {
    PlainFigureRoom room;
    const std::string_view text = figure.trimmed();
    if (text != plainFigure(value.toDouble(), decimals, room)) {
        texts.emplace_back(row, std::string(text));
    }
}

void keepShownTexts(const ScheduleRow& row, std::size_t index, std::string_view yearText,
                    std::optional<std::int16_t> year, ShownTexts& shown) {
    const RowFigures figures = rowFigures(row);
    // The order must be that of RowFigure, since the position here also picks the column of
    // shown.figures that takes the text.
    const std::array<std::pair<const Figure*, Real>, rowFigureCount> figureValues = {{
        {&figures.number, row.paymentNumber},
        {&figures.interest, row.interest},
        {&figures.principal, row.principal},
        {&figures.balance, row.balance},
        {&figures.totalInterest, row.totalInterest},
    }};
    for (std::size_t figure = 0; figure < rowFigureCount; ++figure) {
        const int decimals = figure == static_cast<std::size_t>(RowFigure::number) ? 0 : 2;
        keepShownFigure(*figureValues[figure].first, figureValues[figure].second, decimals, index,
                        shown.figures[figure]);
    }
    // A number can lose part of its text: "007" is read as 7, which is written back as "7", so the
    // text is kept beside it.
    if (!year || yearText != std::to_string(*year)) {
        shown.years.emplace_back(index, shownText(yearText));
    }
}

} // namespace

// A loan's row 2 appended with `first` 120 becomes row 122. Entries go at the end, so they stay in
// row order only if loans are appended in the order of their rows.
void ShownTexts::append(const ShownTexts& other, std::size_t first) {
    const auto appendColumn = [first](const SparseTexts& from, SparseTexts& into) {
        for (const auto& [row, text] : from) {
            into.emplace_back(first + row, text);
        }
    };
    for (std::size_t figure = 0; figure < rowFigureCount; ++figure) {
        appendColumn(other.figures[figure], figures[figure]);
    }
    appendColumn(other.years, years);
}

LoanColumns::LoanColumns(std::size_t loans, bool withIds)
    : loan(loans), amount(loans), rate(loans), term(loans), payment(loans), error(loans),
      field(loans), beeps(loans), step(loans), fields(loans), id(withIds ? loans : 0),
      descriptions(loans) {}

RowColumns::RowColumns(std::size_t rows, bool withIds)
    : loan(rows), number(rows), month(rows), year(rows), interest(rows), principal(rows),
      balance(rows), totalInterest(rows), id(withIds ? rows : 0) {}

// The id column has values only with ids.
void RowColumns::resize(std::size_t rows, bool withIds) {
    // The columns differ in value type, so their addresses are compared as void pointers to single
    // out the id column.
    forEachColumn([&](auto& column) {
        column.resize(static_cast<const void*>(&column) != &id || withIds ? rows : 0);
    });
}

void LoanColumns::resize(std::size_t loans, bool withIds) {
    forEachColumn([&](auto& column) {
        column.resize(static_cast<const void*>(&column) != &id || withIds ? loans : 0);
    });
    // The descriptions are strings, not a buffer of plain values, so forEachColumn does not visit
    // them and they are sized here.
    descriptions.resize(loans);
}

void LoanColumns::shrink(std::size_t loans) {
    forEachColumn([loans](auto& column) { column.shrink(loans); });
    // A vector's resize would also grow it; the minimum keeps this to shrinking, as
    // FrameColumn::shrink does for the others.
    descriptions.resize(std::min(loans, descriptions.size()));
}

// The names stand end to end, three letters each: month 2 starts at offset 3. The month must be
// from 1 to 12; 0 would wrap round to a huge offset, at which substr throws.
std::string_view monthNameOf(std::int8_t month) {
    const auto first = static_cast<std::size_t>(month - 1) * monthNameLength;
    return std::string_view(MONTH_NAMES.bytes()).substr(first, monthNameLength);
}

// Built at the first call; the language makes the other threads wait for that, so workers may ask
// for it at the same time.
const std::vector<std::string>& frameErrorTexts() {
    static const std::vector<std::string> texts = allErrorTexts();
    return texts;
}

// The position is the code, and each name errorField gives for an error coded by writeLoanEntry
// must be here, or codeIn throws.
const std::vector<std::string>& frameErrorFields() {
    static const std::vector<std::string> fields = {"amount", "rate", "term", "month",
                                                    "year",   "id",   "line"};
    return fields;
}

// Payment numbers are 1, 2, 3, ... exactly (a loan whose count reaches 2^24, where a Real no
// longer holds every whole number, is endless and has its error), and the rows stop at the first
// number past the count: the rows are the whole part of the count.
std::size_t mostRowsOf(const LoanOutcome& outcome) {
    if (outcome.error || !outcome.payment) {
        return 0;
    }
    const double count = outcome.payment->paymentCount.toDouble();
    // A count of 360.4 gives 360 rows and one of 0.7 gives none. Testing for less than 1 first
    // also keeps a negative count from being converted to an unsigned size.
    return count < 1 ? 0 : static_cast<std::size_t>(std::floor(count));
}

// Writes the columns of one loan except its id code, which FrameBatch::listRows stores. The
// payment is read only when there is a summary, so an outcome with a summary must have its payment
// too.
void writeLoanEntry(const LoanOutcome& outcome, std::size_t index, LoanColumns& loans) {
    loans.loan[index] = outcome.number;
    const bool summary = outcome.summary.has_value();
    loans.amount[index] = summary ? outcome.terms.amount.toDouble() : noValue;
    loans.rate[index] = summary ? outcome.terms.annualRate.toDouble() : noValue;
    loans.term[index] = summary ? outcome.terms.termYears.toDouble() : noValue;
    loans.payment[index] = summary ? outcome.payment->monthlyPayment.toDouble() : noValue;
    // Both codes start as none; the field stays so even for a loan with an error, unless that
    // error names an answer.
    loans.error[index] = -1;
    loans.field[index] = -1;
    loans.beeps.clear(index);
    loans.step.clear(index);
    loans.fields.clear(index);
    if (!outcome.error) {
        return;
    }
    const LoanError& error = *outcome.error;
    loans.descriptions[index] = describeError(error);
    loans.error[index] = codeIn<std::int8_t>(frameErrorTexts(), errorText(error));
    // Each kind of error fills only the column for its own detail. A lambda for an exact type is
    // preferred to the generic one, so the empty one for EndlessSchedule keeps that error from
    // being asked for a field.
    std::visit(Overloaded{[&](const InvalidMonth& month) {
                              loans.beeps.set(index, static_cast<std::int8_t>(month.beeps));
                          },
                          [&](const FatalFault& fatal) {
                              loans.step.set(index, static_cast<std::int16_t>(fatal.step));
                          },
                          [&](const FieldCount& count) {
                              loans.fields.set(index, static_cast<std::int16_t>(count.fields));
                          },
                          [](const EndlessSchedule&) {},
                          [&](const auto&) {
                              loans.field[index] =
                                  codeIn<std::int8_t>(frameErrorFields(), errorField(error));
                          }},
               error);
}

std::size_t writeRows(LoanOutcome& outcome, std::size_t first, std::int32_t id, RowColumns& rows,
                      ShownTexts* shown) {
    // Taken before the rows are listed: once the outcome has an error, mostRowsOf gives 0.
    const std::size_t room = mostRowsOf(outcome);
    std::size_t index = first;
    RowDates dates;
    // A fatal error among the rows becomes the loan's error.
    outcome.error = forEachRow(outcome, [&](const ScheduleRow& row) {
        // The rows past the room belong to the next loan, which another thread may be writing.
        // With `first` 100 and room for 3, rows 100 to 102 are written and a fourth throws.
        if (index == first + room) {
            throw std::logic_error("a loan listed more rows than its payment count");
        }
        rows.loan[index] = outcome.number;
        rows.number[index] = static_cast<std::int32_t>(row.paymentNumber.toDouble());
        rows.month[index] = dates.month(row.monthName);
        const auto [yearText, year] = dates.year(row.yearText);
        if (year) {
            rows.year.set(index, *year);
        } else {
            // The mask is uninitialised too, so a missing year has to be written as missing.
            rows.year.clear(index);
        }
        rows.interest[index] = row.interest.toDouble();
        rows.principal[index] = row.principal.toDouble();
        rows.balance[index] = row.balance.toDouble();
        rows.totalInterest[index] = row.totalInterest.toDouble();
        // The id column is sized 0 in a frame without ids, so its size tells whether there is an
        // entry to write.
        if (rows.id.size() != 0) {
            rows.id[index] = id;
        }
        if (shown != nullptr) {
            // Numbered within the loan because its rows may still move down when the room left by
            // earlier loans is closed; ShownTexts::append adds the final first row.
            keepShownTexts(row, index - first, yearText, year, *shown);
        }
        ++index;
    });
    // Less than the room when a fatal error ended the listing; FrameBatch::endRowChunk uses the
    // count to close the gap.
    return index - first;
}

} // namespace amort
