#pragma once

#include "console/printer/PrinterPort.h"

#include <functional>
#include <memory>

namespace amort {

// The port that `open` makes, made when the first byte is printed rather than at start: finding
// the spooler's default destination can take a moment, and most runs print nothing. An `open`
// that gives no port ("none") gives a printer whose every byte is unavailable.
std::unique_ptr<PrinterPort> openPortOnFirstUse(std::function<std::unique_ptr<PrinterPort>()> open);

} // namespace amort
