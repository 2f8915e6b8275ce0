#include "schedule/ScheduleWriters.h"

#include "console/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace amort {

namespace {

void appendUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// A figure without its leading blanks, as scripts want it.
std::string trimmed(const Text& figure) {
    const std::string& bytes = figure.bytes();
    const std::size_t first = bytes.find_first_not_of(' ');
    return shownText(first == std::string::npos ? std::string_view{}
                                                : std::string_view(bytes).substr(first));
}

// The row's texts without leading blanks, in the order of the CSV header after `loan`.
std::array<std::string, 7> rowFields(const ScheduleRow& row) {
    const RowFigures figures = rowFigures(row);
    return {trimmed(figures.number),       trimmed(row.monthName),     trimmed(row.yearText),
            trimmed(figures.interest),     trimmed(figures.principal), trimmed(figures.balance),
            trimmed(figures.totalInterest)};
}

constexpr std::array<std::string_view, 7> rowKeys = {
    "number", "month", "year", "interest", "principal", "balance", "total_interest"};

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

    void writeLoan(const LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        if (setting_.batch) {
            out += "loan " + std::to_string(loan.number) + "\n";
        }
        if (loan.summary) {
            out += shownText(summaryLines(loan.terms, *loan.payment), LineEnds::keep);
            out += "\n" + shownText(headingLine(), LineEnds::keep) + "\n";
        }
        for (const ScheduleRow& row : loan.rows) {
            out += shownText(rowLine(row), LineEnds::keep);
            record.rowDone();
        }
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

class CsvWriter : public ScheduleWriter {
public:
    std::string header() const override {
        return "loan,number,month,year,interest,principal,balance,total_interest\n";
    }

    void writeLoan(const LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        const std::string number = std::to_string(loan.number);
        for (const ScheduleRow& row : loan.rows) {
            out += number;
            for (const std::string& field : rowFields(row)) {
                out += ',';
                appendCsvField(field, out);
            }
            out += '\n';
            record.rowDone();
        }
        if (loan.error) {
            // "error" stands where a row has its payment number, which is never a word.
            const ErrorDetail detail = errorDetail(*loan.error);
            out += number + ",error,";
            appendCsvField(errorText(*loan.error), out);
            out += ',';
            if (!detail.key.empty()) {
                appendCsvField(std::string(detail.key) + "=" + detail.value, out);
            }
            out += ",,,,\n";
        }
    }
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

void appendJsonMember(std::string_view key, std::string_view value, std::string& out) {
    out += ",\"";
    out += key;
    out += "\":";
    appendJsonString(value, out);
}

class JsonWriter : public ScheduleWriter {
public:
    void writeLoan(const LoanOutcome& loan, RecordBuffer& record) const override {
        std::string& out = record.text;
        out += "{\"loan\":" + std::to_string(loan.number);
        if (loan.summary) {
            appendJsonMember("amount", trimmed(loan.summary->amount), out);
            appendJsonMember("rate", trimmed(loan.summary->rate), out);
            appendJsonMember("term", trimmed(loan.summary->term), out);
            appendJsonMember("payment", trimmed(loan.summary->payment), out);
            writeRows(loan, record);
        }
        if (loan.error) {
            writeError(*loan.error, out);
        }
        out += "}\n";
    }

private:
    static void writeRows(const LoanOutcome& loan, RecordBuffer& record) {
        std::string& out = record.text;
        out += ",\"rows\":[";
        bool first = true;
        for (const ScheduleRow& row : loan.rows) {
            out += first ? "{" : ",{";
            first = false;
            const std::array<std::string, 7> fields = rowFields(row);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                out += i == 0 ? "\"" : ",\"";
                out += rowKeys[i];
                out += "\":";
                appendJsonString(fields[i], out);
            }
            out += '}';
            record.rowDone();
        }
        out += ']';
    }

    static void writeError(const LoanError& error, std::string& out) {
        appendJsonMember("error", errorText(error), out);
        const ErrorDetail detail = errorDetail(error);
        if (detail.key.empty()) {
            return;
        }
        if (detail.isNumber) {
            out += ",\"" + std::string(detail.key) + "\":" + detail.value;
        } else {
            appendJsonMember(detail.key, detail.value, out);
        }
    }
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
    const auto isPlain = [lineEnds](char code) {
        const auto byte = static_cast<unsigned char>(code);
        return (byte >= 0x20 && byte < 0x7F) || (code == '\n' && lineEnds == LineEnds::keep);
    };
    // Figures and month names are plain ASCII: only a typed year can hold anything else.
    const auto* firstOther = std::find_if_not(bytes.begin(), bytes.end(), isPlain);
    std::string shown(bytes.begin(), firstOther);
    for (const auto* code = firstOther; code != bytes.end(); ++code) {
        if (isPlain(*code)) {
            shown += *code;
        } else {
            appendUtf8(cp437Glyph(static_cast<std::uint8_t>(*code)), shown);
        }
    }
    return shown;
}

std::string shownText(const Text& text, LineEnds lineEnds) {
    return shownText(std::string_view(text.bytes()), lineEnds);
}

std::unique_ptr<ScheduleWriter> makeTableWriter(const WriterSetting& setting) {
    return std::make_unique<TableWriter>(setting);
}

std::unique_ptr<ScheduleWriter> makeCsvWriter(const WriterSetting& /*setting*/) {
    return std::make_unique<CsvWriter>();
}

std::unique_ptr<ScheduleWriter> makeJsonWriter(const WriterSetting& /*setting*/) {
    return std::make_unique<JsonWriter>();
}

} // namespace amort
