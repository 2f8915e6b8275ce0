/*
 * Turns printed text into bytes for a PrinterPort while keeping the column, and turns a bad port
 * status into a Fault. Text, line ends and tabs go through sendByte to handOver, which sends the
 * byte directly or gathers it until deliver passes on a block. The gathered bytes and the records
 * of their steps are filled and emptied together, so a late failure still names the step that sent
 * the byte. The first byte opens a job, which finishJob or abandonJob closes.
 */
#include "console/printer/PrinterChannel.h"

#include "console/screen/ControlCodes.h"
#include "numeric/Fault.h"
#include "numeric/Step.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace amort {

namespace {

using controlCodes::carriageReturn;
using controlCodes::firstPrintable;
using controlCodes::lineFeed;
constexpr std::uint8_t blank = ' ';

FaultKind faultOf(PortStatus status) {
    switch (status) {
    case PortStatus::timedOut:
        return FaultKind::deviceTimeout;
    case PortStatus::outOfPaper:
        return FaultKind::outOfPaper;
    case PortStatus::unavailable:
        return FaultKind::deviceUnavailable;
    case PortStatus::taken:
    case PortStatus::failed:
        break;
    }
    return FaultKind::deviceFault;
}

void throwUnlessTaken(PortStatus status) {
    if (status != PortStatus::taken) {
        throw Fault{faultOf(status)};
    }
}

} // namespace

PrinterChannel::PrinterChannel(PrinterPort* port, WaitInterruptions* interruptions)
    : port_(port), interruptions_(interruptions) {}

PrinterChannel::~PrinterChannel() {
    try {
        deliver();
    } catch (...) { // NOLINT(bugprone-empty-catch): nobody is left to hear of it, see the header
    }
}

void PrinterChannel::handOver(std::uint8_t byte) {
    if (port_ == nullptr) {
        throw Fault{FaultKind::deviceUnavailable};
    }
    // The first byte of a job goes alone: a printer that is off or not there fails at once, and
    // its fault does not wait for a block to fill.
    if (!std::exchange(jobOpen_, true)) {
        // A port that answers 0 is treated as 1, so its bytes go out singly.
        blockSize_ = std::max<std::size_t>(port_->blockSize(), 1);
        gathered_.reserve(blockSize_);
        throwUnlessTaken(port_->send(byte));
        return;
    }
    if (blockSize_ == 1) {
        throwUnlessTaken(port_->send(byte));
        return;
    }
    gather(byte);
}

void PrinterChannel::gather(std::uint8_t byte) {
    // A record is added only when the step changes: five bytes from step 100 and then three from
    // step 110 leave {0, 100} and {5, 110}.
    if (steps_.empty() || steps_.back().step != runningStep) {
        steps_.push_back({gathered_.size(), runningStep});
    }
    gathered_.push_back(byte);
    if (gathered_.size() >= blockSize_) {
        deliver();
    }
}

// Picks the last record that starts at or before offset. With {0, 100} and {5, 110}, offset 4
// gives 100 and offset 5 gives 110.
int PrinterChannel::stepOfGathered(std::size_t offset) const {
    const auto after = std::upper_bound(
        steps_.begin(), steps_.end(), offset,
        [](std::size_t position, const StepStart& start) { return position < start.offset; });
    return after == steps_.begin() ? 0 : std::prev(after)->step;
}

void PrinterChannel::deliver() {
    if (gathered_.empty()) {
        return;
    }
    BlockSent sent;
    try {
        sent = port_->sendBlock(gathered_);
    } catch (...) {
        // The run ends in the port's wait: what it had not taken is never sent.
        gathered_.clear();
        steps_.clear();
        throw;
    }
    // The step must be looked up before steps_ is emptied. Both lists are cleared before the
    // throw, so that a later deliver, such as the destructor's, does not send the same bytes
    // again.
    const int failedStep = sent.status == PortStatus::taken ? 0 : stepOfGathered(sent.taken);
    gathered_.clear();
    steps_.clear();
    if (sent.status != PortStatus::taken) {
        throwAtStep(faultOf(sent.status), failedStep);
    }
}

// Past the check port_ cannot be null, since handOver opens a job only when there is a port.
void PrinterChannel::abandonJob() {
    if (!jobOpen_) {
        return;
    }
    jobOpen_ = false;
    try {
        deliver();
    } catch (...) {
        port_->abandonJob();
        throw;
    }
    port_->abandonJob();
}

// Only the flags are looked at here: a line end costs no system call unless something came.
void PrinterChannel::actOnArrivals() {
    if (interruptions_ != nullptr && interruptions_->somethingArrived()) {
        deliver();
        interruptions_->endRunIfAsked();
    }
}

// The byte is handed over before the column moves, so a fault on it leaves column_ as it was.
void PrinterChannel::sendByte(std::uint8_t byte) {
    handOver(byte);
    if (byte == carriageReturn) {
        handOver(lineFeed);
        column_ = 0;
        actOnArrivals();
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

// Positions are compared 1-based. With column_ 10 and target 15, four blanks follow; with target 5
// the line ends first, then four blanks follow.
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
        // A fault here leaves jobOpen_ true, so abandonJob can still give the job up.
        deliver();
        jobOpen_ = false;
        throwUnlessTaken(port_->finishJob());
    }
}

} // namespace amort
