#pragma once

#include <cstdint>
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

    // For the user, once the run is over. After a fault: the port and the system's reason
    // ("/x/y: Permission denied"), empty when there is nothing to add to the report.
    virtual std::string faultReason() const { return {}; }
    // Where the printout can be found when it is a file that was written to; empty otherwise.
    virtual std::string printoutFile() const { return {}; }
};

} // namespace amort
