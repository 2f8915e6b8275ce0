#pragma once

#include <optional>
#include <string>

namespace amort {

// The programs' settings, the AMORT_* variables of the environment, read once at start (by
// settingsFromEnvironment, in main) and handed to the parts that use them. A variable that is
// not set is nullopt; what each value means is up to its user.
struct Settings {
    std::optional<std::string> printer;        // AMORT_PRINTER: where printed schedules go
    std::optional<std::string> printerTimeout; // AMORT_PRINTER_TIMEOUT: seconds
    std::optional<std::string> paper;          // AMORT_PAPER: a PDF's paper
    std::optional<std::string> capsLock;       // AMORT_CAPS_LOCK: how the toggle is read
    std::optional<std::string> keyboardLeds;   // AMORT_KEYBOARD_LEDS: the folder of the LEDs
};

Settings settingsFromEnvironment();

// The value, or null when the setting is not set: for the readers of one setting, which take
// what getenv would have given.
inline const char* valueOrNull(const std::optional<std::string>& setting) {
    return setting ? setting->c_str() : nullptr;
}

} // namespace amort
