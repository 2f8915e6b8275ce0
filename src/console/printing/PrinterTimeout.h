#pragma once

#include <chrono>
#include <string>

namespace amort {

// How long a printer may take no data when AMORT_PRINTER_TIMEOUT is unset.
inline constexpr std::chrono::seconds defaultPrinterTimeout{30};

// The printer's time-out from its setting: seconds, fractions allowed, from 0.1 s to a day. Unset
// is the default, 30 s; any other value is refused back to the default, with the reason for the
// user (empty when there is none).
struct PrinterTimeout {
    std::chrono::milliseconds length;
    std::string refusal;
};
PrinterTimeout readPrinterTimeout(const char* timeoutSetting);

// A length in seconds for a message: "30 seconds", "0.5 seconds", "1 second".
std::string describeSeconds(std::chrono::milliseconds length);

} // namespace amort
