/*
 * Gathers what the port knows after printing into lines for the user. At most one line tells how
 * the printout ended, chosen by precedence: a fault, then a cut, then the file written. Receipts
 * and the refused time-out follow independently, so jobs that succeeded are still listed after a
 * later one failed.
 */
#include "console/printing/PrintoutReport.h"

#include <optional>

namespace amort {

namespace {

std::string countOfBytes(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string printoutLine(const PrinterPort& port) {
    std::string reason = port.faultReason();
    const std::optional<CutPrintout> cut = port.cutPrintout();
    if (!reason.empty()) {
        // With a fault, a cut at zero bytes adds nothing to the reason; without one, the cut below
        // is reported even at zero bytes.
        if (cut && cut->bytesTaken > 0) {
            return reason + "; the printout was cut short after " + countOfBytes(cut->bytesTaken);
        }
        return reason;
    }
    if (cut) {
        return "printout to " + cut->where + " cut short after " + countOfBytes(cut->bytesTaken) +
               (cut->where == "lp" ? ": the print job was cancelled" : "");
    }
    if (const std::string file = port.printoutFile(); !file.empty()) {
        return "printed to " + file;
    }
    return {};
}

} // namespace

std::vector<std::string> printoutReport(const PrinterPort& port,
                                        const std::string& timeoutRefusal) {
    std::vector<std::string> lines;
    // An empty line means there is nothing to tell, and it is left out of the report.
    if (std::string line = printoutLine(port); !line.empty()) {
        lines.push_back(std::move(line));
    }
    for (const std::string& receipt : port.receipts()) {
        lines.push_back("printed to lp: " + receipt);
    }
    if (!timeoutRefusal.empty()) {
        lines.push_back(timeoutRefusal);
    }
    return lines;
}

} // namespace amort
