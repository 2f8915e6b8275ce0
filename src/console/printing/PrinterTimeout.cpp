/*
 * Turns the time-out setting into milliseconds and words a length of time for messages. Reading
 * never fails: a value that cannot be used gives the default together with a reason, and an empty
 * reason means the length is the one asked for or the setting was absent.
 */
#include "console/printing/PrinterTimeout.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace amort {

namespace {

constexpr double millisecondsPerSecond = 1000.0;
// Below a tenth of a second a printer cannot be expected to answer (and the value would round to
// nothing); beyond a day the time-out is surely a typing error.
constexpr double shortestTimeoutSeconds = 0.1;
constexpr double longestTimeoutSeconds = 86400.0;

} // namespace

PrinterTimeout readPrinterTimeout(const char* setting) {
    if (setting == nullptr) {
        return {defaultPrinterTimeout, {}};
    }
    const std::string_view text = setting;
    // The wording names 30 seconds outright, so it has to change together with
    // defaultPrinterTimeout.
    const auto refused = [&](const char* why) {
        return PrinterTimeout{defaultPrinterTimeout, "AMORT_PRINTER_TIMEOUT=" + std::string(text) +
                                                         " " + why + ": 30 seconds were used"};
    };
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be consumed, so "30s" is refused. NaN is parsed as a number and has to
    // be caught here, because both range comparisons below are false for it; infinity is left to
    // the range check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        std::isnan(seconds)) {
        return refused("is not a number of seconds");
    }
    if (seconds < shortestTimeoutSeconds || seconds > longestTimeoutSeconds) {
        return refused("is outside 0.1 to 86400 seconds");
    }
    return {std::chrono::milliseconds(std::llround(seconds * millisecondsPerSecond)), {}};
}

std::string describeSeconds(std::chrono::milliseconds length) {
    constexpr int millisecondsInSecond = 1000;
    std::string text = std::to_string(length.count() / millisecondsInSecond);
    if (const auto fraction = length.count() % millisecondsInSecond; fraction != 0) {
        // Adding 1000 keeps the leading zeros of the fraction: 1050 ms leaves 50, "1050" loses its
        // first digit to give "050", and trimming the end makes "1.05 seconds".
        std::string digits = std::to_string(millisecondsInSecond + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text + (text == "1" ? " second" : " seconds");
}

} // namespace amort
