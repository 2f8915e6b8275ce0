#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace amort {

// What the printer said after one byte.
enum class PortStatus { taken, timedOut, failed, outOfPaper };

// Where printed bytes go: a file, the system print spooler, memory (tests). Bytes are handed over
// exactly as sent; nothing sent before a fault is lost.
class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    virtual PortStatus send(std::uint8_t byte) = 0;
    // Ends the current job (one printed loan): a spooler submits what it has; a file flushes.
    // Called when a printed listing ends and at every end of the run; harmless when nothing was
    // sent since the last call.
    virtual void finishJob() {}
};

// The port chosen by the setting AMORT_PRINTER (its value, or null when unset): a path, "lp:" or
// "lp:QUEUE", "lp-raw:QUEUE", "none" (no port: returns null). Unset: the spooler when lp is
// installed with a default destination, else the file amort-printout.txt in the current folder.
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting);

} // namespace amort
