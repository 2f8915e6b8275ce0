#pragma once

#include <string>
#include <string_view>

namespace amort {

// How a text already in its shown form (schedule/ShownText.h) goes into a record.

// A spreadsheet runs a cell that begins with one of "=+-@", a tab or a carriage return as a
// formula.
bool opensFormula(std::string_view cell);
// A CSV field, quoted when it holds a comma, a quote or a line end (doubling the quotes inside).
void appendCsvField(std::string_view field, std::string& out);
// A CSV field always quoted: any text at all reads back as itself, an empty one too.
void appendQuotedCsvField(std::string_view field, std::string& out);
// A cell of typed text (month, year, id) with a leading apostrophe where it opens a formula, so
// that a spreadsheet shows it instead of running it.
std::string formulaGuarded(std::string_view shown);
// A CSV cell of typed text, guarded as above.
void appendCsvTextCell(std::string_view shown, std::string& out);
// A JSON string: no control characters are left in a shown text, only quotes and backslashes
// want escaping.
void appendJsonString(std::string_view shown, std::string& out);

} // namespace amort
