#pragma once

#include <cstdint>

#include "console/PrinterPort.h"
#include "console/TextScreen.h"
#include "numeric/Text.h"

namespace amort {

// The printer channel: a column counter (0..79), the fit rule, tabs and line ends (13 10) over a
// PrinterPort. A null port is "no printer": the first byte is Fault deviceUnavailable. A port
// fault after a byte is Fault outOfPaper, deviceFault or deviceTimeout.
class PrinterChannel {
public:
    explicit PrinterChannel(PrinterPort* port);

    void writeText(const Text& text, Fit fit = Fit::apply);
    void endLine();
    void tabTo(int column);
    void sendByte(std::uint8_t byte);
    // Hands the job so far to the port (see PrinterPort::finishJob).
    void finishJob();

    int column() const { return column_; }

private:
    PrinterPort* port_;
    int column_ = 0;
};

} // namespace amort
