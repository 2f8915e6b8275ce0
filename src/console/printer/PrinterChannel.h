#pragma once

#include "console/printer/PrinterPort.h"
#include "console/screen/Fit.h"
#include "numeric/Text.h"

#include <cstdint>
#include <string_view>

namespace amort {

// The printer channel: a column counter (0..79), the fit rule, tabs and line ends (13 10) over a
// PrinterPort. A null port is "no printer": the first byte is Fault deviceUnavailable. A port
// fault after a byte is Fault outOfPaper, deviceFault, deviceTimeout or deviceUnavailable.
class PrinterChannel {
public:
    static constexpr int lineWidth = 80;

    explicit PrinterChannel(PrinterPort* port);

    void writeText(const Text& text, Fit fit = Fit::apply);
    // The same for characters that are not a Text, such as a figure written in place.
    void writeChars(std::string_view text, Fit fit = Fit::apply);
    void endLine();
    void tabTo(int column);
    // Sends one byte and keeps the column: 13 brings 10 with it and column 0; a printable byte
    // (32 and up) counts a column and the 80th brings 13 10; other control codes leave it.
    void sendByte(std::uint8_t byte);
    // Hands the job so far to the port (see PrinterPort::finishJob). A job the port could not
    // submit is a Fault like a failed byte, so call it inside the step that ends the listing.
    void finishJob();

    int column() const { return column_; }

private:
    void handOver(std::uint8_t byte);

    PrinterPort* port_;
    int column_ = 0;
};

} // namespace amort
