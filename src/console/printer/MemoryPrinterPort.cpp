/*
 * Keeps the printed bytes in memory: send appends them up to the failure point, and finishJob
 * copies those since the previous job into a job of their own.
 */
#include "console/printer/MemoryPrinterPort.h"

namespace amort {

PortStatus MemoryPrinterPort::send(std::uint8_t byte) {
    if (bytes_.size() >= failurePoint_) {
        return failure_;
    }
    bytes_.push_back(static_cast<char>(byte));
    if (listener_) {
        listener_(bytes_.size() - 1, byte);
    }
    return PortStatus::taken;
}

BlockSent MemoryPrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    ++blocksTaken_;
    return PrinterPort::sendBlock(bytes);
}

PortStatus MemoryPrinterPort::finishJob() {
    // A job without new bytes is not recorded.
    if (jobStart_ < bytes_.size()) {
        jobs_.push_back(bytes_.substr(jobStart_));
        jobStart_ = bytes_.size();
    }
    return PortStatus::taken;
}

void MemoryPrinterPort::failAfter(std::size_t bytesTaken, PortStatus status) {
    // Counted over all bytes held, not from this call.
    failurePoint_ = bytesTaken;
    failure_ = status;
}

} // namespace amort
