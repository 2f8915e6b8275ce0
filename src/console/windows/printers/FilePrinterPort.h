#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printing/BoundedCalls.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace amort {

// A file or a device such as LPT1 as the printer on Windows, opened at the first byte and
// appended to. The opening and every write run on a thread of the port's (BoundedCalls), waited
// for at most the time-out, as the Linux file port waits for its descriptor: a device that takes
// no data is "Device Timeout" ("took no data for 30 seconds") and takes nothing more; a full
// disk is "Out of Paper"; a file that cannot be opened or written "Device Fault", with the
// system's reason.
class WindowsFilePrinterPort : public PrinterPort {
public:
    static constexpr std::size_t block = printerPortBlock;

    WindowsFilePrinterPort(std::string path, std::chrono::milliseconds timeout,
                           WaitInterruptions* interruptions);

    PortStatus send(std::uint8_t byte) override { return sendBlock({&byte, 1}).status; }
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return block; }
    PortStatus finishJob() override;
    void abandonJob() override;
    std::string faultReason() const override { return faultReason_; }
    std::string printoutFile() const override { return opened_ ? path_ : std::string(); }
    std::optional<CutPrintout> cutPrintout() const override { return cut_; }

    struct OpenFile; // the file's handle, closed by whoever lets go of it last

private:
    PortStatus open();
    PortStatus fault(PortStatus status, const std::string& reason);

    std::string path_;
    std::chrono::milliseconds timeout_;
    WaitInterruptions* interruptions_;
    std::shared_ptr<OpenFile> file_;
    bool opened_ = false;
    bool stuck_ = false;       // a call was given up on: the device takes nothing more
    std::size_t jobBytes_ = 0; // taken since the last job ended
    std::optional<CutPrintout> cut_;
    std::string faultReason_;
    BoundedCalls calls_; // last: its thread ends before the rest goes
};

} // namespace amort
