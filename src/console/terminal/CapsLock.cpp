/*
 * Chooses where the Caps Lock toggle is read and then reads it. capsLockSettingsFrom gathers mode,
 * seat and LED folder; the CapsLock constructor tries the console first and the LED folder second,
 * and on() reads whichever it kept. The list of LEDs is fixed at construction, so one that appears
 * later goes unnoticed.
 */
#include "console/terminal/CapsLock.h"

#include "system/FileDescriptor.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <linux/kd.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace amort {

namespace {

constexpr std::string_view ledSuffix = "::capslock";
constexpr std::size_t brightnessDigits = 16; // "0\n" to "255\n", and room to spare

constexpr std::string_view alwaysOnSetting = "on";
constexpr std::string_view detectSetting = "detect";
constexpr const char* sshVariables[] = {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"};

// A variable set to an empty string counts as unset.
bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The request succeeds only on a virtual console, so the result also serves as the test for one.
bool readConsoleFlags(int fd, char& flags) {
    return ioctl(fd, KDGKBLED, &flags) == 0;
}

// An LED's brightness is a short regular file of sysfs. Opened without blocking and read only
// when it is a regular file: a FIFO or a device put in its place (AMORT_KEYBOARD_LEDS names any
// folder) must not hold the program before it has drawn anything.
bool ledLit(const std::filesystem::path& brightness) {
    const FileDescriptor file(
        ::open(brightness.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::array<char, brightnessDigits> text{};
    const ssize_t got = ::read(file.get(), text.data(), text.size());
    int level = 0;
    // Parsing is bounded by the bytes read, as the buffer need not hold a terminating zero. It
    // stops at the line feed: "1\n" gives 1, lit, and "0\n" gives 0, dark.
    return got > 0 && std::from_chars(text.data(), text.data() + got, level).ec == std::errc() &&
           level > 0;
}

std::vector<std::filesystem::path> findCapsLockLeds(const std::filesystem::path& leds) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and so no LEDs.
    for (const auto& entry : std::filesystem::directory_iterator(leds, error)) {
        // "input3::capslock" qualifies; the bare suffix with nothing before it does not.
        const std::string name = entry.path().filename().string();
        const std::filesystem::path brightness = entry.path() / "brightness";
        // Only an LED whose brightness is a regular file is one (looked at without opening it).
        if (name.size() > ledSuffix.size() && name.ends_with(ledSuffix) &&
            std::filesystem::is_regular_file(brightness, error)) {
            found.push_back(brightness);
        }
    }
    return found;
}

} // namespace

CapsLockMode capsLockModeFrom(const char* setting) {
    // A string_view must not be built from a null pointer, so unset becomes an empty view and ends
    // as guess. The match is exact: "ON" is a guess too.
    const std::string_view value = setting == nullptr ? std::string_view() : setting;
    if (value == alwaysOnSetting) {
        return CapsLockMode::on;
    }
    return value == detectSetting ? CapsLockMode::detect : CapsLockMode::guess;
}

KeyboardSeat keyboardSeatFromEnvironment() {
    KeyboardSeat seat;
    for (const char* variable : sshVariables) {
        seat.overSsh = seat.overSsh || isSet(variable);
    }
    const char* display = std::getenv("DISPLAY");
    seat.onLocalDisplay = (display != nullptr && display[0] == ':') || isSet("WAYLAND_DISPLAY");
    return seat;
}

CapsLockSettings capsLockSettingsFrom(const Settings& settings) {
    CapsLockSettings capsLock;
    capsLock.mode = capsLockModeFrom(valueOrNull(settings.capsLock));
    capsLock.seat = keyboardSeatFromEnvironment();
    if (settings.keyboardLeds && !settings.keyboardLeds->empty()) {
        capsLock.leds = *settings.keyboardLeds;
    }
    return capsLock;
}

CapsLock::CapsLock(int terminalFd, const CapsLockSettings& settings) {
    // Returns before any probing; with no source kept, on() answers true.
    if (settings.mode == CapsLockMode::on) {
        return;
    }
    char flags = 0;
    virtualConsole_ = terminalFd >= 0 && readConsoleFlags(terminalFd, flags);
    if (virtualConsole_) {
        // Borrowed, not owned: the descriptor has to stay open for as long as on() is called.
        terminalFd_ = terminalFd;
    } else if (settings.mode == CapsLockMode::detect || settings.seat.ledsAreTheUsers()) {
        ledBrightness_ = findCapsLockLeds(settings.leds);
    }
}

bool CapsLock::on() const {
    if (virtualConsole_) {
        char flags = 0;
        // A failed read counts as on, just as having no source does, whereas an LED that cannot be
        // read counts as dark.
        return !readConsoleFlags(terminalFd_, flags) || (flags & LED_CAP) != 0;
    }
    if (ledBrightness_.empty()) {
        return true;
    }
    for (const auto& brightness : ledBrightness_) {
        if (ledLit(brightness)) {
            return true;
        }
    }
    return false;
}

std::string CapsLock::source() const {
    if (virtualConsole_) {
        return "console";
    }
    // "none" also covers the mode that always counts as on.
    return ledBrightness_.empty() ? "none" : "leds";
}

} // namespace amort
