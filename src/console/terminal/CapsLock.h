#pragma once

#include "system/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace amort {

// How the toggle is found, from the setting AMORT_CAPS_LOCK:
//   guess   (unset, or any other value) read it where it can be the user's keyboard, see below;
//   on      it counts as on: the program never waits for it;
//   detect  read the console or the LEDs wherever there are any, even where they may belong to
//           another keyboard (for a machine whose keyboard is known to be the user's).
enum class CapsLockMode { guess, on, detect };

CapsLockMode capsLockModeFrom(const char* setting);

// Where the user sits, as far as the keyboard LEDs are concerned. Over SSH the LEDs of this
// machine belong to its own keyboard, not to the user's; a terminal window on this machine's own
// display (X or Wayland, a local DISPLAY of the form ":0") is typed at on this machine's keyboard.
struct KeyboardSeat {
    bool overSsh = false;
    bool onLocalDisplay = false;

    // Whether the LEDs under /sys/class/leds can be the keyboard the user types on.
    bool ledsAreTheUsers() const { return !overSsh && onLocalDisplay; }
};

// The seat from the environment: SSH_CONNECTION, SSH_CLIENT or SSH_TTY set means over SSH;
// DISPLAY beginning with ":" or WAYLAND_DISPLAY set means this machine's display.
KeyboardSeat keyboardSeatFromEnvironment();

// Everything that decides where the toggle is read. `leds` is the folder of the keyboard LEDs
// (/sys/class/leds, or AMORT_KEYBOARD_LEDS when set).
struct CapsLockSettings {
    static constexpr const char* ledDirectory = "/sys/class/leds";

    CapsLockMode mode = CapsLockMode::guess;
    KeyboardSeat seat;
    std::filesystem::path leds = ledDirectory;
};

// The settings from AMORT_CAPS_LOCK and AMORT_KEYBOARD_LEDS (an empty folder counts as unset),
// and the seat from the environment's variables.
CapsLockSettings capsLockSettingsFrom(const Settings& settings);

// The Caps Lock toggle, read afresh on every call, from the best source there is:
//   - the Linux console's keyboard flags, when the terminal is a virtual console (always this
//     machine's keyboard);
//   - otherwise the keyboard LEDs under /sys/class/leds/*::capslock (on when any of them is lit),
//     where there are any and they can be the user's keyboard (or the mode is detect);
//   - otherwise it counts as on: a terminal emulator does not report the toggle, and the program
//     waits for it to be on before it goes on.
class CapsLock {
public:
    CapsLock(int terminalFd, const CapsLockSettings& settings);

    bool on() const;
    // Where the state comes from, for diagnostics: "console", "leds" or "none".
    std::string source() const;

private:
    int terminalFd_ = -1;
    bool virtualConsole_ = false;
    std::vector<std::filesystem::path> ledBrightness_;
};

} // namespace amort
