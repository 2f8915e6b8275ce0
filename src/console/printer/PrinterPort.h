#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace amort {

// What the printer said after one byte. `unavailable` is a printer that is not there at all (no
// spooler installed, no destination): the channel reports it as "Device Unavailable".
enum class PortStatus { taken, timedOut, failed, outOfPaper, unavailable };

// A printout the run left in the middle of a job: where it went ("lp" for the spooler, whose job
// is then cancelled) and how many bytes of that job the printer took.
struct CutPrintout {
    std::string where;
    std::size_t bytesTaken = 0;
};

// How far a block of bytes got: the bytes taken, in order, and the status of the first byte that
// was not (taken when all were).
struct BlockSent {
    std::size_t taken = 0;
    PortStatus status = PortStatus::taken;
};

// The block the ports that gain from blocks (files, spoolers, PDF) take at a time: a few kB, one
// system call each.
inline constexpr std::size_t printerPortBlock = 4096;

// Where printed bytes go: a file, the system print spooler, memory (tests). Bytes are handed over
// exactly as sent; nothing sent before a fault is lost.
class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    virtual PortStatus send(std::uint8_t byte) = 0;
    // The same for a block of bytes, for a port that gains from taking many at once (one system
    // call instead of one per byte): by default, byte after byte.
    virtual BlockSent sendBlock(std::span<const std::uint8_t> bytes) {
        BlockSent sent;
        for (const std::uint8_t byte : bytes) {
            sent.status = send(byte);
            if (sent.status != PortStatus::taken) {
                break;
            }
            ++sent.taken;
        }
        return sent;
    }
    // How many bytes the printer channel gathers before it hands them over with sendBlock (it
    // hands them over earlier at the end of a job or of the run, and when the run is asked to
    // end). 1, the default, is every byte at once with send: a port in memory gains nothing from
    // blocks, and its tests see each byte as it is printed.
    virtual std::size_t blockSize() const { return 1; }
    // Ends the current job (one printed loan): a spooler submits what it has; a file has nothing
    // to do, its bytes are already written. Called when a printed listing ends; harmless when
    // nothing was sent since the last call. The answer says whether the job got through. A port
    // also finishes the job in progress when it is destroyed, so the end of a run (after a fault
    // or a break too) needs no call of its own.
    virtual PortStatus finishJob() { return PortStatus::taken; }
    // The run ends in the middle of a job (a fault, a break, an end request): a spooler cancels
    // it, so that no part of it is printed after the user was told the run ended; a file keeps
    // what it took. Either way the printout counts as cut (cutPrintout).
    virtual void abandonJob() {}
    // The run is over, its report made: a port that keeps its printout to the end (the PDF
    // printer) writes it out now, before the line after the run tells where it went.
    virtual void endRun() {}

    // For the user, once the run is over. After a fault: the port and the system's reason
    // ("/x/y: Permission denied"), empty when there is nothing to add to the report.
    virtual std::string faultReason() const { return {}; }
    // Where the printout can be found when it is a file that was written to; empty otherwise.
    virtual std::string printoutFile() const { return {}; }
    // The job the run left unfinished, once abandonJob was called with bytes taken.
    virtual std::optional<CutPrintout> cutPrintout() const { return std::nullopt; }
    // What the spooler said of each job it took ("request id is ..."), for the user.
    virtual std::vector<std::string> receipts() const { return {}; }
};

} // namespace amort
