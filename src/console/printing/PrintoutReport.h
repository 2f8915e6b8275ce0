#pragma once

#include "console/printer/PrinterPort.h"

#include <string>
#include <vector>

namespace amort {

// The lines for standard error after the run, once the terminal is the user's again, without
// "amort: " before them: why the printer failed, a printout the end of the run cut short (never
// "printed to": the line says how much of the job the printer took), or where it went; what the
// spooler said of each job; and a time-out setting that was not used (`timeoutRefusal`).
std::vector<std::string> printoutReport(const PrinterPort& port, const std::string& timeoutRefusal);

} // namespace amort
