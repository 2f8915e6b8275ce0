/*
 * Fills a Settings from the environment by walking one table that pairs each variable's name with
 * the member it sets.
 */
#include "system/Settings.h"

#include <cstdlib>

namespace amort {

namespace {

struct SettingVariable {
    const char* name;
    std::optional<std::string> Settings::*value;
};

constexpr SettingVariable settingVariables[] = {
    {"AMORT_PRINTER", &Settings::printer},
    {"AMORT_PRINTER_TIMEOUT", &Settings::printerTimeout},
    {"AMORT_PAPER", &Settings::paper},
    {"AMORT_CAPS_LOCK", &Settings::capsLock},
    {"AMORT_KEYBOARD_LEDS", &Settings::keyboardLeds},
};

} // namespace

Settings settingsFromEnvironment() {
    Settings settings;
    for (const SettingVariable& variable : settingVariables) {
        // An unset variable leaves its member nullopt; one set to nothing gives an empty string,
        // which counts as set.
        if (const char* value = std::getenv(variable.name)) {
            settings.*variable.value = value;
        }
    }
    return settings;
}

} // namespace amort
