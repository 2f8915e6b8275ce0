#pragma once

#include "schedule/LoanOutcome.h"
#include "schedule/RecordBuffer.h"

#include <memory>
#include <optional>

namespace amort {

// One output format of amort-schedule: what it writes before the first loan, and the record of
// each loan, appended to `out` row by row as the engine makes the rows (forEachRow). Returns the
// error the loan ended with: its own, or a fatal error of a row, written after the rows before
// it. Writers keep no state between loans and change no loan, so that loans can be formatted on
// several threads at once.
class ScheduleWriter {
public:
    virtual ~ScheduleWriter() = default;
    virtual std::string header() const { return {}; }
    virtual std::optional<LoanError> writeLoan(const LoanOutcome& loan,
                                               RecordBuffer& out) const = 0;
};

struct WriterSetting {
    bool batch = false; // several loans: each record says which loan it is
    // How CSV and JSON give a figure: as the listing shows it, as the shortest decimal that reads
    // back as the value behind it, or as the exact decimal of that value.
    enum class FigureForm { shown, value, exact };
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

} // namespace amort
