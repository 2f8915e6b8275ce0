/*
 * Turns a printer setting into the object that takes the printed bytes. A null or empty setting
 * selects the default file, a spooler prefix selects a port that answers each byte with
 * unavailable, and other text is taken as a file path, except for the one word that yields no
 * port.
 */
#include "console/PrinterPort.h"

#include "console/FilePrinterPort.h"

#include <cstdlib>
#include <string_view>

namespace amort {

namespace {

constexpr std::string_view noPrinterSetting = "none";
constexpr std::string_view spoolerPrefix = "lp:";
constexpr std::string_view rawSpoolerPrefix = "lp-raw:";
constexpr const char* defaultPrintoutFile = "amort-printout.txt";
constexpr const char* timeoutVariable = "AMORT_PRINTER_TIMEOUT";

// A printer that is not there: every byte is "Device Unavailable".
class AbsentPrinterPort : public PrinterPort {
public:
    PortStatus send(std::uint8_t /*byte*/) override { return PortStatus::unavailable; }
};

} // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const char* /*timeoutSetting*/) {
    // A string_view must not be built from a null pointer, so an unset variable becomes an empty
    // view.
    const std::string_view chosen = setting == nullptr ? std::string_view() : setting;
    if (chosen.empty()) {
        return std::make_unique<FilePrinterPort>(defaultPrintoutFile);
    }
    // The whole setting must match; a longer name that merely begins with this word is a path.
    if (chosen == noPrinterSetting) {
        return nullptr;
    }
    if (chosen.starts_with(spoolerPrefix) || chosen.starts_with(rawSpoolerPrefix)) {
        return std::make_unique<AbsentPrinterPort>();
    }
    return std::make_unique<FilePrinterPort>(std::string(chosen));
}

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting) {
    return openPrinterPort(setting, std::getenv(timeoutVariable));
}

} // namespace amort
