/*
 * Stands in for a printer port until a byte is printed, then builds the real one and forwards to
 * it. Only send and sendBlock build it, through opened(); the other forwarding methods use the
 * port if it exists and otherwise give an empty or neutral answer, so asking or finishing never
 * triggers the opening.
 */
#include "console/printing/DeferredPrinterPort.h"

#include "console/printer/AbsentPrinterPort.h"

#include <utility>

namespace amort {

namespace {

class DeferredPrinterPort : public PrinterPort {
public:
    explicit DeferredPrinterPort(std::function<std::unique_ptr<PrinterPort>()> open)
        : open_(std::move(open)) {}

    PortStatus send(std::uint8_t byte) override { return opened().send(byte); }
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override {
        return opened().sendBlock(bytes);
    }
    // Known only once opened, but the channel asks before the first byte: the block of the file
    // and spooler ports (a PDF or an absent printer takes blocks as well as bytes).
    std::size_t blockSize() const override { return printerPortBlock; }
    // Without a port no byte was sent, so there is no job to submit and success is the right
    // answer.
    PortStatus finishJob() override {
        return port_ == nullptr ? PortStatus::taken : port_->finishJob();
    }
    void abandonJob() override {
        if (port_ != nullptr) {
            port_->abandonJob();
        }
    }
    void endRun() override {
        if (port_ != nullptr) {
            port_->endRun();
        }
    }
    std::optional<CutPrintout> cutPrintout() const override {
        return port_ == nullptr ? std::nullopt : port_->cutPrintout();
    }
    std::vector<std::string> receipts() const override {
        return port_ == nullptr ? std::vector<std::string>() : port_->receipts();
    }
    std::string faultReason() const override {
        return port_ == nullptr ? std::string() : port_->faultReason();
    }
    std::string printoutFile() const override {
        return port_ == nullptr ? std::string() : port_->printoutFile();
    }

private:
    PrinterPort& opened() {
        if (port_ == nullptr) {
            // A null result is replaced at once, so open_ is not called again for later bytes. If
            // open_ throws, port_ stays null and the next byte tries again.
            port_ = open_();
            if (port_ == nullptr) {
                port_ = std::make_unique<AbsentPrinterPort>("AMORT_PRINTER=none: no printer");
            }
        }
        return *port_;
    }

    // Declared before port_ and so destroyed after it: what the function captured outlives the
    // port.
    std::function<std::unique_ptr<PrinterPort>()> open_;
    std::unique_ptr<PrinterPort> port_;
};

} // namespace

std::unique_ptr<PrinterPort>
openPortOnFirstUse(std::function<std::unique_ptr<PrinterPort>()> open) {
    return std::make_unique<DeferredPrinterPort>(std::move(open));
}

} // namespace amort
