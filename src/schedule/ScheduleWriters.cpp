#include "schedule/ScheduleWriters.h"

#include "console/screen/Cp437.h"
#include "schedule/FigureValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace amort {

namespace {

using FigureForm = WriterSetting::FigureForm;

const Real percent = Real::exact(100);

bool isPlainCode(char code) {
    constexpr unsigned char firstPrintable = 0x20;
    constexpr unsigned char deleteCode = 0x7F;
    const auto byte = static_cast<unsigned char>(code);
    return byte >= firstPrintable && byte < deleteCode;
}

// One row's bytes in place: a row of CSV or JSON is short (its month and year have four codes at
// most, its figures fourteen characters or the value's twenty-four: under 300 bytes with a CSV
// lead of 256), so it is built in a fixed array, with no capacity check per piece, and appended
// to the record at once.
class RowText {
public:
    // The most a fixed move writes: the row keeps this much room beyond its longest content.
    static constexpr std::size_t widestMove = 32;

    void put(char code) { *next_++ = code; }
    void put(std::string_view text) {
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }
    // `length` characters from `text`, moved as a fixed `Width` bytes, which `text` must hold:
    // one move of a size known here instead of a call for a size known only at run time.
    template <std::size_t Width> void putWithin(const char* text, std::size_t length) {
        static_assert(Width <= widestMove);
        std::memcpy(next_, text, Width);
        next_ += length;
    }
    std::string_view view() const {
        return {chars_.data(), static_cast<std::size_t>(next_ - chars_.data())};
    }

private:
    static constexpr std::size_t longestRow = 768;
    std::array<char, longestRow + widestMove> chars_{};
    char* next_ = chars_.data();
};

// A fixed text between the values of a row, padded for RowText::putWithin.
struct Piece {
    std::array<char, RowText::widestMove> chars{};
    std::size_t length = 0;
};

constexpr Piece piece(std::string_view text) {
    Piece made;
    for (const char code : text) {
        made.chars[made.length++] = code;
    }
    return made;
}

void put(RowText& out, const Piece& fixed) {
    out.putWithin<RowText::widestMove>(fixed.chars.data(), fixed.length);
}

// The writers' pieces go to a row in place or, for the once-a-loan parts, to the record itself.
void put(RowText& out, char code) {
    out.put(code);
}
void put(RowText& out, std::string_view text) {
    out.put(text);
}
void put(std::string& out, char code) {
    out += code;
}
void put(std::string& out, std::string_view text) {
    out += text;
}

// A figure or a typed text without its leading blanks, as scripts want it.
std::string_view trimmed(const Text& text) {
    const std::string_view bytes = text.bytes();
    return bytes.substr(std::min(bytes.find_first_not_of(' '), bytes.size()));
}

// A text of the program's codes as the screen shows it: plain ASCII as itself, every other code
// as its glyph.
void appendShown(std::string_view codes, std::string& out, LineEnds lineEnds) {
    for (const char code : codes) {
        if (isPlainCode(code) || (code == '\n' && lineEnds == LineEnds::keep)) {
            out += code;
        } else {
            appendCp437Utf8(static_cast<std::uint8_t>(code), out);
        }
    }
}

// UTF-8 with no control character: a loan id in that form is echoed as it is; any other id is
// shown code by code, like the typed answers, so that the output stays clean UTF-8.
bool isCleanUtf8(std::string_view text) {
    constexpr unsigned char deleteCode = 0x7F;
    constexpr unsigned char firstC1Lead = 0xC2;
    constexpr unsigned char lastC1Second = 0x9F;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == deleteCode) {
                return false;
            }
            ++i;
            continue;
        }
        // The second byte's range depends on the lead: no overlong forms, no surrogates, nothing
        // beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        if (lead == firstC1Lead && static_cast<unsigned char>(text[i + 1]) <= lastC1Second) {
            return false; // U+0080..U+009F, the second set of control characters
        }
        i += length;
    }
    return true;
}

void appendShownId(std::string_view id, std::string& out) {
    if (isCleanUtf8(id)) {
        out += id;
    } else {
        appendShown(id, out, LineEnds::asGlyphs);
    }
}

// How one loan's figures are written: the listing's characters without their leading blanks, or
// the value behind them.
enum class FigureKind { amount, rowNumber, free };

class FigureWriter {
public:
    explicit FigureWriter(FigureForm form) : form_(form) {}

    bool asValues() const { return form_ == FigureForm::value; }

    // The figure of `x` without quotes; `shown` is the summary's own text of a free figure.
    template <class Out>
    void append(Real x, FigureKind kind, Out& out, const Text* shown = nullptr) const {
        if (asValues()) {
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

public:
private:
    FigureForm form_;
};

// The detail that goes with an error: which answer, how many beeps, which step, how many fields.
struct ErrorDetail {
    std::string_view key; // empty when there is none
    std::string value;
    bool isNumber = false;
};

ErrorDetail errorDetail(const LoanError& error) {
    switch (error.kind) {
    case LoanError::Kind::invalidMonth:
        return {"beeps", std::to_string(error.beeps), true};
    case LoanError::Kind::fatal:
        return {"line", std::to_string(error.step), true};
    case LoanError::Kind::fieldCount:
        return {"fields", std::to_string(error.fields), true};
    case LoanError::Kind::endless:
        return {};
    case LoanError::Kind::refused:
    case LoanError::Kind::overflow:
    case LoanError::Kind::tooLong:
        break;
    }
    return {"field", std::string(error.field), false};
}

class TableWriter : public ScheduleWriter {
public:
    explicit TableWriter(const WriterSetting& setting) : setting_(setting) {}

    void writeLoan(LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        if (setting_.batch) {
            out += "loan " + std::to_string(loan.number) + "\n";
        }
        if (loan.summary) {
            appendShownSummaryLines(loan.terms, *loan.payment, out);
            out += '\n';
            appendShownHeadingLine(out);
            out += '\n';
        }
        forEachRow(loan, [&](const ScheduleRow& row) {
            appendShownRowLine(row, out);
            record.rowDone();
        });
        if (loan.error) {
            out += describeError(*loan.error) + "\n";
        }
        if (setting_.batch) {
            out += "\n";
        }
    }

private:
    WriterSetting setting_;
};

// A spreadsheet runs a cell that begins with one of these as a formula.
bool opensFormula(std::string_view cell) {
    constexpr std::string_view formulaStarts = "=+-@\t\r";
    return !cell.empty() && formulaStarts.find(cell.front()) != std::string_view::npos;
}

// A field quoted when it holds a comma, a quote or a line end (doubling the quotes inside).
void appendCsvField(std::string_view field, std::string& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char code : field) {
        out += code;
        if (code == '"') {
            out += '"';
        }
    }
    out += '"';
}

// A cell of typed text (month, year, id), already in its shown form: a leading apostrophe keeps
// a spreadsheet from taking it for a formula.
void appendCsvTextCell(std::string_view shown, std::string& out) {
    if (!opensFormula(shown)) {
        appendCsvField(shown, out);
        return;
    }
    std::string guarded = "'";
    guarded += shown;
    appendCsvField(guarded, out);
}

// The program's codes of a typed text as a cell: plain text that needs neither quotes nor the
// guard goes straight in.
template <class Out> void appendCsvCodes(std::string_view codes, Out& out) {
    const bool plainCell = std::all_of(codes.begin(), codes.end(), [](char code) {
        return isPlainCode(code) && code != ',' && code != '"';
    });
    if (plainCell && !opensFormula(codes)) {
        put(out, codes);
        return;
    }
    std::string shown;
    appendShown(codes, shown, LineEnds::asGlyphs);
    std::string cell;
    appendCsvTextCell(shown, cell);
    put(out, cell);
}

class CsvWriter : public ScheduleWriter {
public:
    explicit CsvWriter(const WriterSetting& setting)
        : figures_(setting.figures), withIds_(setting.withIds) {}

    std::string header() const override {
        return std::string(withIds_ ? "id," : "") +
               "loan,number,month,year,interest,principal,balance,total_interest\n";
    }

    void writeLoan(LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        // What every line of the loan starts with.
        std::string lead;
        if (withIds_) {
            appendCsvTextCell(shownId(loan.id), lead);
            lead += ',';
        }
        lead += std::to_string(loan.number);
        lead += ',';
        // A lead of a long id goes on its own; any other goes in the row's place.
        constexpr std::size_t longestLeadInRow = 256;
        const bool leadInRow = lead.size() <= longestLeadInRow;
        forEachRow(loan, [&](const ScheduleRow& row) {
            RowText line;
            if (leadInRow) {
                line.put(lead);
            } else {
                out += lead;
            }
            figures_.append(row.paymentNumber, FigureKind::rowNumber, line);
            line.put(',');
            appendCsvCodes(trimmed(row.monthName), line);
            line.put(',');
            appendCsvCodes(trimmed(row.yearText), line);
            for (const Real amount :
                 {row.interest, row.principal, row.balance, row.totalInterest}) {
                line.put(',');
                figures_.append(amount, FigureKind::amount, line);
            }
            line.put('\n');
            out += line.view();
            record.rowDone();
        });
        if (loan.error) {
            // "error" stands where a row has its payment number, which is never a word.
            const ErrorDetail detail = errorDetail(*loan.error);
            out += lead + "error,";
            appendCsvField(errorText(*loan.error), out);
            out += ',';
            if (!detail.key.empty()) {
                appendCsvField(std::string(detail.key) + "=" + detail.value, out);
            }
            out += ",,,,\n";
        }
    }

private:
    FigureWriter figures_;
    bool withIds_;
};

// The text is already its shown form: no control characters are left, only quotes and
// backslashes want escaping.
void appendJsonString(std::string_view shown, std::string& out) {
    out += '"';
    const auto* runStart = shown.begin();
    for (const auto* code = shown.begin(); code != shown.end(); ++code) {
        if (*code == '"' || *code == '\\') {
            out.append(runStart, code);
            out += '\\';
            runStart = code;
        }
    }
    out.append(runStart, shown.end());
    out += '"';
}

// The program's codes of a typed text as a JSON string: plain text without quotes or
// backslashes goes straight in.
template <class Out> void appendJsonCodes(std::string_view codes, Out& out) {
    const bool plainString = std::all_of(codes.begin(), codes.end(), [](char code) {
        return isPlainCode(code) && code != '"' && code != '\\';
    });
    if (plainString) {
        put(out, '"');
        put(out, codes);
        put(out, '"');
        return;
    }
    std::string shown;
    appendShown(codes, shown, LineEnds::asGlyphs);
    std::string text;
    appendJsonString(shown, text);
    put(out, text);
}

template <class Out> void appendJsonKey(std::string_view key, Out& out) {
    put(out, ",\"");
    put(out, key);
    put(out, "\":");
}

void appendJsonMember(std::string_view key, std::string_view value, std::string& out) {
    appendJsonKey(key, out);
    appendJsonString(value, out);
}

class JsonWriter : public ScheduleWriter {
public:
    explicit JsonWriter(const WriterSetting& setting)
        : figures_(setting.figures), withIds_(setting.withIds) {}

    void writeLoan(LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        out += "{\"loan\":" + std::to_string(loan.number);
        if (withIds_) {
            appendJsonMember("id", shownId(loan.id), out);
        }
        if (loan.summary) {
            const LoanTerms& terms = loan.terms;
            const SummaryFigures& summary = *loan.summary;
            appendFigure("amount", terms.amount, FigureKind::amount, out);
            appendFigure("rate", percent * terms.annualRate, FigureKind::free, out, &summary.rate);
            appendFigure("term", terms.termYears, FigureKind::free, out, &summary.term);
            appendFigure("payment", loan.payment->monthlyPayment, FigureKind::amount, out);
            writeRows(loan, record);
        }
        if (loan.error) {
            writeError(*loan.error, out);
        }
        out += "}\n";
    }

private:
    // A figure as a string of its shown characters, or as a JSON number of its value.
    template <class Out>
    void appendFigure(std::string_view key, Real x, FigureKind kind, Out& out,
                      const Text* shown = nullptr) const {
        appendJsonKey(key, out);
        appendFigureValue(x, kind, out, shown);
    }

    template <class Out>
    void appendFigureValue(Real x, FigureKind kind, Out& out, const Text* shown = nullptr) const {
        const bool quoted = !figures_.asValues();
        if (quoted) {
            put(out, '"');
        }
        figures_.append(x, kind, out, shown);
        if (quoted) {
            put(out, '"');
        }
    }

    // The fixed texts of a row: figures as strings close and open their quotes around the keys.
    struct RowPieces {
        Piece open;
        Piece afterNumber;
        Piece afterMonth;
        Piece afterYear;
        std::array<Piece, 3> afterAmounts;
        Piece close;
    };
    static constexpr RowPieces shownPieces = {
        piece("{\"number\":\""),
        piece("\",\"month\":"),
        piece(",\"year\":"),
        piece(",\"interest\":\""),
        {piece("\",\"principal\":\""), piece("\",\"balance\":\""),
         piece("\",\"total_interest\":\"")},
        piece("\"}"),
    };
    static constexpr RowPieces valuePieces = {
        piece("{\"number\":"),
        piece(",\"month\":"),
        piece(",\"year\":"),
        piece(",\"interest\":"),
        {piece(",\"principal\":"), piece(",\"balance\":"), piece(",\"total_interest\":")},
        piece("}"),
    };

    void writeRows(LoanOutcome& loan, RecordBuffer& record) const {
        std::string& out = record.text;
        out += ",\"rows\":[";
        const RowPieces& pieces = figures_.asValues() ? valuePieces : shownPieces;
        bool first = true;
        forEachRow(loan, [&](const ScheduleRow& row) {
            RowText line;
            if (!first) {
                line.put(',');
            }
            first = false;
            put(line, pieces.open);
            figures_.append(row.paymentNumber, FigureKind::rowNumber, line);
            put(line, pieces.afterNumber);
            appendJsonCodes(trimmed(row.monthName), line);
            put(line, pieces.afterMonth);
            appendJsonCodes(trimmed(row.yearText), line);
            put(line, pieces.afterYear);
            figures_.append(row.interest, FigureKind::amount, line);
            const std::array<Real, 3> amounts = {row.principal, row.balance, row.totalInterest};
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                put(line, pieces.afterAmounts[i]);
                figures_.append(amounts[i], FigureKind::amount, line);
            }
            put(line, pieces.close);
            out += line.view();
            record.rowDone();
        });
        out += ']';
    }

    static void writeError(const LoanError& error, std::string& out) {
        appendJsonMember("error", errorText(error), out);
        const ErrorDetail detail = errorDetail(error);
        if (detail.key.empty()) {
            return;
        }
        if (detail.isNumber) {
            appendJsonKey(detail.key, out);
            out += detail.value;
        } else {
            appendJsonMember(detail.key, detail.value, out);
        }
    }

    FigureWriter figures_;
    bool withIds_;
};

} // namespace

std::string describeProblem(const LoanError& error) {
    switch (error.kind) {
    case LoanError::Kind::fatal:
        return std::string(errorText(error)) + " in line " + std::to_string(error.step);
    case LoanError::Kind::invalidMonth:
        return "invalid month (" + std::to_string(error.beeps) +
               (error.beeps == 1 ? " beep)" : " beeps)");
    case LoanError::Kind::fieldCount:
        return "wrong number of fields: " + std::to_string(error.fields) +
               " (amount, rate, term, month and year, separated by tabs)";
    case LoanError::Kind::endless:
        return "endless schedule: payment numbers stop growing at 16777216";
    case LoanError::Kind::refused:
    case LoanError::Kind::overflow:
    case LoanError::Kind::tooLong:
        break;
    }
    return std::string(errorText(error));
}

std::string describeError(const LoanError& error) {
    if (error.field.empty()) {
        return describeProblem(error);
    }
    return std::string(error.field) + ": " + describeProblem(error);
}

std::string shownText(std::string_view bytes, LineEnds lineEnds) {
    std::string shown;
    appendShown(bytes, shown, lineEnds);
    return shown;
}

std::string shownId(std::string_view id) {
    std::string shown;
    appendShownId(id, shown);
    return shown;
}

std::string shownText(const Text& text, LineEnds lineEnds) {
    return shownText(std::string_view(text.bytes()), lineEnds);
}

std::unique_ptr<ScheduleWriter> makeTableWriter(const WriterSetting& setting) {
    return std::make_unique<TableWriter>(setting);
}

std::unique_ptr<ScheduleWriter> makeCsvWriter(const WriterSetting& setting) {
    return std::make_unique<CsvWriter>(setting);
}

std::unique_ptr<ScheduleWriter> makeJsonWriter(const WriterSetting& setting) {
    return std::make_unique<JsonWriter>(setting);
}

} // namespace amort
