#include "console/printers/PrinterChoice.h"

#include "console/printer/AbsentPrinterPort.h"
#include "console/printers/FilePrinterPort.h"
#include "console/printers/PdfPrinterPort.h"
#include "console/printers/SpoolerPrinterPort.h"
#include "paper/PdfDrawingModule.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace amort {

namespace {

constexpr std::string_view noPrinterSetting = "none";
constexpr std::string_view spoolerPrefix = "lp:";
constexpr std::string_view rawSpoolerPrefix = "lp-raw:";
constexpr const char* defaultPrintoutFile = "./amort-printout.txt";
constexpr std::string_view pdfPrefix = "pdf:";
constexpr const char* defaultPdfFile = "amort-printout.pdf";
constexpr double millisecondsPerSecond = 1000.0;
// Below a tenth of a second a printer cannot be expected to answer (and the value would round to
// nothing); beyond a day the time-out is surely a typing error.
constexpr double shortestTimeoutSeconds = 0.1;
constexpr double longestTimeoutSeconds = 86400.0;
constexpr std::chrono::seconds defaultTimeout = SpoolerSettings::defaultTimeout;

} // namespace

PrinterTimeout readPrinterTimeout(const char* setting) {
    if (setting == nullptr) {
        return {defaultTimeout, {}};
    }
    const std::string_view text = setting;
    const auto refused = [&](const char* why) {
        return PrinterTimeout{defaultTimeout, "AMORT_PRINTER_TIMEOUT=" + std::string(text) + " " +
                                                  why + ": 30 seconds were used"};
    };
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        std::isnan(seconds)) {
        return refused("is not a number of seconds");
    }
    if (seconds < shortestTimeoutSeconds || seconds > longestTimeoutSeconds) {
        return refused("is outside 0.1 to 86400 seconds");
    }
    return {std::chrono::milliseconds(std::llround(seconds * millisecondsPerSecond)), {}};
}

PrinterSettings printerSettingsFrom(const Settings& settings) {
    return {settings.printer, readPrinterTimeout(valueOrNull(settings.printerTimeout)),
            settings.paper};
}

namespace {

// "lp:QUEUE" or "lp-raw:QUEUE": the spooler settings, or nothing when the setting is neither.
std::optional<SpoolerSettings> spoolerSettingsFrom(std::string_view setting) {
    SpoolerSettings settings;
    if (setting.starts_with(spoolerPrefix)) {
        settings.queue = setting.substr(spoolerPrefix.size());
    } else if (setting.starts_with(rawSpoolerPrefix)) {
        settings.queue = setting.substr(rawSpoolerPrefix.size());
        settings.raw = true;
    } else {
        return std::nullopt;
    }
    return settings;
}

// The queue name goes to lp as one argument; a name that could pass for an option, or that no
// queue can have, is refused, and so is a destination the spooler does not know: the printer is
// then unavailable.
std::unique_ptr<PrinterPort> openSpooler(SpoolerSettings settings) {
    const std::string name = settings.queue.empty() ? "the default destination" : settings.queue;
    if (!settings.queue.empty() && !isPlausibleQueueName(settings.queue)) {
        return std::make_unique<AbsentPrinterPort>(name + ": not a queue name");
    }
    if (!isInstalled(settings.program) || !isInstalled(spoolerQueryProgram)) {
        return std::make_unique<AbsentPrinterPort>(
            settings.program + ": the print spooler is not installed (no lp or lpstat on PATH)");
    }
    if (!spoolerDestinationExists(settings.queue, settings.interruptions)) {
        return std::make_unique<AbsentPrinterPort>(name +
                                                   ": the print spooler has no such destination");
    }
    return std::make_unique<SpoolerPrinterPort>(std::move(settings));
}

// "pdf:PATH" or a path ending in ".pdf": the PDF's path, or nothing when the setting is neither.
std::optional<std::string> pdfPathFrom(std::string_view setting) {
    if (setting.starts_with(pdfPrefix)) {
        const std::string_view path = setting.substr(pdfPrefix.size());
        return std::string(path.empty() ? defaultPdfFile : path);
    }
    if (hasPdfEnding(setting)) {
        return std::string(setting);
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const PrinterSettings& settings,
                                             WaitInterruptions* interruptions) {
    const std::string_view chosen =
        settings.printer ? std::string_view(*settings.printer) : std::string_view();
    const std::chrono::milliseconds timeout = settings.timeout.length;
    if (chosen == noPrinterSetting) {
        return nullptr;
    }
    if (std::optional<std::string> pdfPath = pdfPathFrom(chosen)) {
        if (const LoadedPdfDrawing& drawing = pdfDrawing(); drawing.library == nullptr) {
            return std::make_unique<AbsentPrinterPort>(drawing.problem);
        }
        return std::make_unique<PdfPrinterPort>(std::move(*pdfPath),
                                                choosePaper(valueOrNull(settings.paper)));
    }
    const auto withWaits = [&](SpoolerSettings spooler) {
        spooler.timeout = timeout;
        spooler.interruptions = interruptions;
        return spooler;
    };
    if (std::optional<SpoolerSettings> spooler = spoolerSettingsFrom(chosen)) {
        return openSpooler(withWaits(std::move(*spooler)));
    }
    const auto file = [&](std::string path) {
        return std::make_unique<FilePrinterPort>(std::move(path), timeout, interruptions);
    };
    if (!chosen.empty()) {
        return file(std::string(chosen));
    }
    if (spoolerDefaultDestination(interruptions)) {
        return std::make_unique<SpoolerPrinterPort>(withWaits(SpoolerSettings{}));
    }
    return file(defaultPrintoutFile);
}

namespace {

// The settings are kept as they were at start: the port is opened later.
class DeferredPrinterPort : public PrinterPort {
public:
    DeferredPrinterPort(PrinterSettings settings, WaitInterruptions* interruptions)
        : settings_(std::move(settings)), interruptions_(interruptions) {}

    PortStatus send(std::uint8_t byte) override { return opened().send(byte); }
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override {
        return opened().sendBlock(bytes);
    }
    // Known only once opened: the channel asks before the first byte, so the block is that of a
    // file or spooler (a PDF or an absent printer takes blocks as well as bytes).
    std::size_t blockSize() const override { return FilePrinterPort::block; }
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
            port_ = openPrinterPort(settings_, interruptions_);
            if (port_ == nullptr) {
                port_ = std::make_unique<AbsentPrinterPort>("AMORT_PRINTER=none: no printer");
            }
        }
        return *port_;
    }

    PrinterSettings settings_;
    WaitInterruptions* interruptions_;
    std::unique_ptr<PrinterPort> port_;
};

} // namespace

std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(PrinterSettings settings,
                                                       WaitInterruptions* interruptions) {
    return std::make_unique<DeferredPrinterPort>(std::move(settings), interruptions);
}

} // namespace amort
