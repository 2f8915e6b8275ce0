#pragma once

#include "schedule/ScheduleWriters.h"

#include <memory>

namespace amort {

// The exact bytes the program sends to the printer for each loan: the set-up sequence, the
// printed summary and the pages of the printed listing, made by the program's own printing code.
// A loan whose entry would not have reached the printer question gives no bytes; a fatal error
// keeps the bytes sent before it.
std::unique_ptr<ScheduleWriter> makePrinterWriter(const WriterSetting& setting);

} // namespace amort
