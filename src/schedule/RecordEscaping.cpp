/*
 * Appends shown text to the caller's record as CSV fields or JSON strings; the formula guard goes
 * on before the CSV quoting, so its apostrophe ends up inside the quotes.
 */
#include "schedule/RecordEscaping.h"

namespace amort {

bool opensFormula(std::string_view cell) {
    constexpr std::string_view formulaStarts = "=+-@\t\r";
    // The empty test must come first, since front() on an empty view is undefined.
    return !cell.empty() && formulaStarts.find(cell.front()) != std::string_view::npos;
}

void appendCsvField(std::string_view field, std::string& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    appendQuotedCsvField(field, out);
}

void appendQuotedCsvField(std::string_view field, std::string& out) {
    out += '"';
    for (const char code : field) {
        out += code;
        if (code == '"') {
            out += '"';
        }
    }
    out += '"';
}

std::string formulaGuarded(std::string_view shown) {
    return opensFormula(shown) ? "'" + std::string(shown) : std::string(shown);
}

void appendCsvTextCell(std::string_view shown, std::string& out) {
    if (!opensFormula(shown)) {
        appendCsvField(shown, out);
        return;
    }
    // With a comma in it, =1,2 becomes '=1,2 and then "'=1,2" in the record.
    appendCsvField(formulaGuarded(shown), out);
}

void appendJsonString(std::string_view shown, std::string& out) {
    out += '"';
    const auto* runStart = shown.begin();
    for (const auto* code = shown.begin(); code != shown.end(); ++code) {
        if (*code == '"' || *code == '\\') {
            out.append(runStart, code);
            out += '\\';
            // The next run starts at the escaped character itself, which is thus copied right
            // after its backslash: a"b gives "a\"b".
            runStart = code;
        }
    }
    out.append(runStart, shown.end());
    out += '"';
}

} // namespace amort
