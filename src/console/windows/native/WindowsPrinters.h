#pragma once

#include "console/printer/PrinterPort.h"

#include <memory>
#include <optional>
#include <string>

namespace amort {

// The printer of AMORT_PRINTER on Windows (its value, or nothing when unset): a path, a file or a
// device such as LPT1 (appended to; unset: amort-printout.txt in the current folder), or "none".
// The print spooler (lp:, lp-raw:) and the PDF printer (pdf:, *.pdf) are not there yet: their
// printer is unavailable, with the reason.
std::unique_ptr<PrinterPort> openWindowsPrinterPort(const std::optional<std::string>& setting);

} // namespace amort
