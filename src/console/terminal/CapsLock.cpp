#include "console/terminal/CapsLock.h"

#include <fstream>
#include <linux/kd.h>
#include <string_view>
#include <sys/ioctl.h>
#include <system_error>

namespace amort {

namespace {

constexpr std::string_view LED_SUFFIX = "::capslock";

bool readConsoleFlags(int fd, char& flags) {
    return ioctl(fd, KDGKBLED, &flags) == 0;
}

bool ledLit(const std::filesystem::path& brightness) {
    std::ifstream file(brightness);
    int level = 0;
    return file >> level && level > 0;
}

std::vector<std::filesystem::path> findCapsLockLeds(const std::filesystem::path& leds) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(leds, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > LED_SUFFIX.size() && name.ends_with(LED_SUFFIX)) {
            found.push_back(entry.path() / "brightness");
        }
    }
    return found;
}

} // namespace

CapsLock::CapsLock(int terminalFd, const std::filesystem::path& leds) : terminalFd_(terminalFd) {
    char flags = 0;
    virtualConsole_ = terminalFd >= 0 && readConsoleFlags(terminalFd, flags);
    if (!virtualConsole_) {
        ledBrightness_ = findCapsLockLeds(leds);
    }
}

bool CapsLock::on() const {
    if (virtualConsole_) {
        char flags = 0;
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
    return ledBrightness_.empty() ? "none" : "leds";
}

} // namespace amort
