#pragma once

#include "schedule/LoanOutcome.h"
#include "schedule/RecordBuffer.h"

#include <memory>
#include <string>

namespace amort {

// One output format of amort-schedule: what it writes before the first loan, and the record of
// each loan, appended to `out` row by row as the engine makes the rows (forEachRow), so that a
// fatal error of a row becomes the loan's error, after the rows before it. Writers keep no state
// between loans, so that loans can be formatted on several threads at once.
class ScheduleWriter {
public:
    virtual ~ScheduleWriter() = default;
    virtual std::string header() const { return {}; }
    virtual void writeLoan(LoanOutcome& loan, RecordBuffer& out) const = 0;
};

struct WriterSetting {
    bool batch = false; // several loans: each record says which loan it is
    // How CSV and JSON give a figure: as the listing shows it, or as the shortest decimal of the
    // value behind it.
    enum class FigureForm { shown, value };
    FigureForm figures = FigureForm::shown;
    bool withIds = false; // each record carries the loan's own id
};

// The summary lines, the headings and the rows as the screen shows them.
std::unique_ptr<ScheduleWriter> makeTableWriter(const WriterSetting& setting);
// loan,number,month,year,interest,principal,balance,total_interest (with ids, id first);
// figures without their leading blanks, or their values.
std::unique_ptr<ScheduleWriter> makeCsvWriter(const WriterSetting& setting);
// One JSON object per loan and line.
std::unique_ptr<ScheduleWriter> makeJsonWriter(const WriterSetting& setting);

// The error of a loan in one line, as the table shows it: "rate: ?Redo from start",
// "Division by zero in line 510".
std::string describeError(const LoanError& error);
// The same without the answer's name: "?Redo from start", "invalid month (2 beeps)".
std::string describeProblem(const LoanError& error);
// A text as the screen shows it, in UTF-8: every code as its code page 437 glyph, so that no
// control byte of a typed answer reaches a terminal or a file. The listing's own lines keep their
// line ends.
enum class LineEnds { asGlyphs, keep };
std::string shownText(const Text& text, LineEnds lineEnds = LineEnds::asGlyphs);
std::string shownText(std::string_view bytes, LineEnds lineEnds = LineEnds::asGlyphs);
// A loan's id as the records carry it: UTF-8 without control characters as it is, anything else
// shown code by code as above, so that a record is always clean UTF-8.
std::string shownId(std::string_view id);

} // namespace amort
