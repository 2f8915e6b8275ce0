#include "console/printers/PrinterChoice.h"

#include "console/printers/FilePrinterPort.h"
#include "console/printers/SpoolerPrinterPort.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

namespace {

constexpr std::string_view noPrinterSetting = "none";
constexpr std::string_view spoolerPrefix = "lp:";
constexpr std::string_view rawSpoolerPrefix = "lp-raw:";
constexpr const char* defaultPrintoutFile = "amort-printout.txt";
constexpr double millisecondsPerSecond = 1000.0;
// Beyond a day the time-out is surely a typing error; the default is kept instead.
constexpr double longestTimeoutSeconds = 86400.0;

// A printer that is not there: every byte is "Device Unavailable".
class AbsentPrinterPort : public PrinterPort {
public:
    PortStatus send(std::uint8_t /*byte*/) override { return PortStatus::unavailable; }
};

} // namespace

std::chrono::milliseconds printerTimeout(const char* setting) {
    const std::string_view text = setting == nullptr ? std::string_view() : setting;
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(seconds > 0) || seconds > longestTimeoutSeconds) {
        return SpoolerSettings::defaultTimeout;
    }
    return std::chrono::milliseconds(std::llround(seconds * millisecondsPerSecond));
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
    const bool usable = (settings.queue.empty() || isPlausibleQueueName(settings.queue)) &&
                        spoolerDestinationExists(settings.queue);
    if (!usable) {
        return std::make_unique<AbsentPrinterPort>();
    }
    return std::make_unique<SpoolerPrinterPort>(std::move(settings));
}

} // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const char* timeoutSetting) {
    const std::string_view chosen = setting == nullptr ? std::string_view() : setting;
    if (chosen == noPrinterSetting) {
        return nullptr;
    }
    if (std::optional<SpoolerSettings> spooler = spoolerSettingsFrom(chosen)) {
        spooler->timeout = printerTimeout(timeoutSetting);
        return openSpooler(std::move(*spooler));
    }
    if (!chosen.empty()) {
        return std::make_unique<FilePrinterPort>(std::string(chosen));
    }
    if (spoolerDefaultDestination()) {
        SpoolerSettings spoolerDefault;
        spoolerDefault.timeout = printerTimeout(timeoutSetting);
        return std::make_unique<SpoolerPrinterPort>(std::move(spoolerDefault));
    }
    return std::make_unique<FilePrinterPort>(defaultPrintoutFile);
}

namespace {

// The settings are copied: the port is opened later, when the environment may have changed.
class DeferredPrinterPort : public PrinterPort {
public:
    DeferredPrinterPort(const char* setting, const char* timeoutSetting)
        : setting_(copyOf(setting)), timeoutSetting_(copyOf(timeoutSetting)) {}

    PortStatus send(std::uint8_t byte) override { return opened().send(byte); }
    PortStatus finishJob() override {
        return port_ == nullptr ? PortStatus::taken : port_->finishJob();
    }

private:
    static std::optional<std::string> copyOf(const char* text) {
        return text == nullptr ? std::nullopt : std::optional<std::string>(text);
    }
    static const char* pointerTo(const std::optional<std::string>& text) {
        return text ? text->c_str() : nullptr;
    }

    PrinterPort& opened() {
        if (port_ == nullptr) {
            port_ = openPrinterPort(pointerTo(setting_), pointerTo(timeoutSetting_));
            if (port_ == nullptr) {
                port_ = std::make_unique<AbsentPrinterPort>();
            }
        }
        return *port_;
    }

    std::optional<std::string> setting_;
    std::optional<std::string> timeoutSetting_;
    std::unique_ptr<PrinterPort> port_;
};

} // namespace

std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(const char* setting,
                                                       const char* timeoutSetting) {
    return std::make_unique<DeferredPrinterPort>(setting, timeoutSetting);
}

} // namespace amort
