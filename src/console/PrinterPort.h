#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace amort {

// What the printer said after one byte. `unavailable` is a printer that is not there at all (no
// spooler installed, no destination): the channel reports it as "Device Unavailable".
enum class PortStatus { taken, timedOut, failed, outOfPaper, unavailable };

// Where printed bytes go: a file, the system print spooler, memory (tests). Bytes are handed over
// exactly as sent; nothing sent before a fault is lost.
class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    virtual PortStatus send(std::uint8_t byte) = 0;
    // Ends the current job (one printed loan): a spooler submits what it has; a file has nothing
    // to do, its bytes are already written. Called when a printed listing ends; harmless when
    // nothing was sent since the last call. The answer says whether the job got through. A port
    // also finishes the job in progress when it is destroyed, so the end of a run (after a fault
    // or a break too) needs no call of its own.
    virtual PortStatus finishJob() { return PortStatus::taken; }
};

// The port chosen by the setting AMORT_PRINTER (its value, or null when unset): a path, "lp:" or
// "lp:QUEUE", "lp-raw:QUEUE", "none" (no port: returns null). Unset: the spooler when lp is
// installed with a default destination, else the file amort-printout.txt in the current folder.
// The spooler's time-out comes from AMORT_PRINTER_TIMEOUT (seconds, 30 when unset or not a
// positive number).
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting);
// The same with the time-out setting given (its value, or null when unset).
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const char* timeoutSetting);

// The port of openPrinterPort(setting, timeoutSetting), looked up when the first byte is printed
// rather than at start: asking the spooler for its default destination can take a moment, and
// most runs print nothing. "none" is then a port whose every byte is unavailable.
std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(const char* setting,
                                                       const char* timeoutSetting);

// The spooler's time-out from its setting: seconds, fractions allowed; 30 s when unset, not a
// number, not positive or beyond a day.
std::chrono::milliseconds printerTimeout(const char* timeoutSetting);

} // namespace amort
