#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace amort {

// The printer of AMORT_PRINTER on Windows (its value, or nothing when unset), opened at the first
// printed byte: a path, a file or a device such as LPT1 (appended to; unset: amort-printout.txt
// in the current folder); "lp:" or "lp:PRINTER", the default or that printer of Windows' print
// spooler, one job per printed loan, laid out as text where the printer takes text;
// "lp-raw:PRINTER", the same as raw data; or "none". The PDF printer (pdf:, *.pdf) is
// unavailable, with the reason. A printer that takes no data for `timeout` is "Device Timeout".
std::unique_ptr<PrinterPort> openWindowsPrinterPort(const std::optional<std::string>& setting,
                                                    std::chrono::milliseconds timeout,
                                                    WaitInterruptions* interruptions = nullptr);

} // namespace amort
