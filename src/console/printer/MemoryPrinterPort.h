#pragma once

#include "console/printer/PrinterPort.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace amort {

// A printer in memory, for tests: it keeps every byte it takes and where each job ended, can be
// made to fail from a given byte on, and can call a function at every byte taken (a test uses that
// to press a key or request a break in the middle of a printed listing).
class MemoryPrinterPort : public PrinterPort {
public:
    // Called with the byte taken and its 0-based position among all bytes taken.
    using ByteListener = std::function<void(std::size_t position, std::uint8_t byte)>;

    PortStatus send(std::uint8_t byte) override;
    // Counts the block, then takes its bytes one by one as send does.
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return blockSize_; }
    PortStatus finishJob() override;
    // Paper keeps what was printed of a job the run left: it counts as a job, as at finishJob.
    void abandonJob() override { finishJob(); }

    // The first `bytesTaken` bytes are taken; from then on every byte is answered with `status`
    // and not kept, as a printer that ran out of paper stays out of paper.
    void failAfter(std::size_t bytesTaken, PortStatus status);
    void onByte(ByteListener listener) { listener_ = std::move(listener); }
    // Asks the channel for blocks of `size` bytes, as the ports of files and spoolers do.
    void takeInBlocksOf(std::size_t size) { blockSize_ = size; }
    // How many blocks the channel handed over with sendBlock.
    std::size_t blocksTaken() const { return blocksTaken_; }

    const std::string& bytes() const { return bytes_; }
    // Bytes of each finished job; bytes sent since the last finishJob are not among them.
    const std::vector<std::string>& jobs() const { return jobs_; }

private:
    std::string bytes_;
    std::size_t jobStart_ = 0;
    std::vector<std::string> jobs_;
    std::size_t failurePoint_ = SIZE_MAX;
    PortStatus failure_ = PortStatus::taken;
    ByteListener listener_;
    std::size_t blockSize_ = 1;
    std::size_t blocksTaken_ = 0;
};

} // namespace amort
