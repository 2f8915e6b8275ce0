#include "console/printer/PrinterChannel.h"

#include "console/screen/ControlCodes.h"
#include "numeric/Fault.h"

namespace amort {

namespace {

using controlCodes::carriageReturn;
using controlCodes::firstPrintable;
using controlCodes::lineFeed;
constexpr std::uint8_t blank = ' ';

void throwUnlessTaken(PortStatus status) {
    switch (status) {
    case PortStatus::taken:
        return;
    case PortStatus::timedOut:
        throw Fault{FaultKind::deviceTimeout};
    case PortStatus::failed:
        throw Fault{FaultKind::deviceFault};
    case PortStatus::outOfPaper:
        throw Fault{FaultKind::outOfPaper};
    case PortStatus::unavailable:
        throw Fault{FaultKind::deviceUnavailable};
    }
}

} // namespace

PrinterChannel::PrinterChannel(PrinterPort* port) : port_(port) {}

void PrinterChannel::handOver(std::uint8_t byte) {
    if (port_ == nullptr) {
        throw Fault{FaultKind::deviceUnavailable};
    }
    throwUnlessTaken(port_->send(byte));
}

void PrinterChannel::sendByte(std::uint8_t byte) {
    handOver(byte);
    if (byte == carriageReturn) {
        handOver(lineFeed);
        column_ = 0;
    } else if (byte >= firstPrintable) {
        ++column_;
        if (column_ == lineWidth) {
            sendByte(carriageReturn);
        }
    }
}

void PrinterChannel::writeText(const Text& text, Fit fit) {
    writeChars(text.bytes(), fit);
}

void PrinterChannel::writeChars(std::string_view text, Fit fit) {
    if (startsNewLine(fit, column_ + 1, static_cast<int>(text.size()), lineWidth)) {
        endLine();
    }
    for (const char byte : text) {
        sendByte(static_cast<std::uint8_t>(byte));
    }
}

void PrinterChannel::endLine() {
    sendByte(carriageReturn);
}

void PrinterChannel::tabTo(int column) {
    const int target = tabTarget(column, lineWidth);
    if (column_ + 1 > target) {
        endLine();
    }
    while (column_ + 1 < target) {
        sendByte(blank);
    }
}

void PrinterChannel::finishJob() {
    if (port_ != nullptr) {
        throwUnlessTaken(port_->finishJob());
    }
}

} // namespace amort
