#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace amort {

// The Caps Lock toggle, read afresh on every call, from the best source there is:
//   - the Linux console's keyboard flags, when the terminal is a virtual console;
//   - otherwise the keyboard LEDs under /sys/class/leds/*::capslock, where there are any
//     (on when any of them is lit);
//   - otherwise it counts as on: a terminal emulator does not report the toggle, and the
//     program waits for it to be on before it goes on.
class CapsLock {
public:
    static constexpr const char* ledDirectory = "/sys/class/leds";

    explicit CapsLock(int terminalFd, const std::filesystem::path& leds = ledDirectory);

    bool on() const;
    // Where the state comes from, for diagnostics: "console", "leds" or "none".
    std::string source() const;

private:
    int terminalFd_;
    bool virtualConsole_ = false;
    std::vector<std::filesystem::path> ledBrightness_;
};

} // namespace amort
