/*
 * Tests how the program learns whether Caps Lock is on when it does not run on a virtual console.
 * A temporary folder plays the part of the system's LED directory, and CapsLock is pointed at it
 * together with a mode and a seat. With no LED it may use, the source is "none" and Caps Lock
 * counts as on; otherwise the brightness file decides at each question. The later suites check the
 * two inputs to that choice: the seat read from environment variables and the mode read from a
 * setting's text.
 */
#include "console/terminal/CapsLock.h"
#include "support/case_names.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace amort {
namespace {

// A stand-in for /sys/class/leds with the LEDs a test asks for.
class CapsLockLeds : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's folders.
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("amort-leds-" + std::to_string(getpid()));

    void SetUp() override { std::filesystem::create_directories(root_); }
    // Runs after failed checks as well, and takes the FIFO of one test along with the plain files.
    void TearDown() override { std::filesystem::remove_all(root_); }

    void addLed(const std::string& name, int brightness) {
        std::filesystem::create_directories(root_ / name);
        setLed(name, brightness);
    }
    void setLed(const std::string& name, int brightness) {
        // The temporary stream is closed at the end of the statement, so the value is in the file
        // before anyone reads it. Opening it also drops the old value.
        std::ofstream(root_ / name / "brightness") << brightness << "\n";
    }
    // Not a virtual console (-1): the LEDs, or nothing, decide.
    CapsLock capsLock(CapsLockMode mode = CapsLockMode::detect, KeyboardSeat seat = {}) const {
        // Built anew on each call, so it looks at the folder as it stands at that moment.
        return CapsLock(-1, CapsLockSettings{mode, seat, root_});
    }
};

TEST_F(CapsLockLeds, NoCapsLockLedCountsAsOn) {
    // A Num Lock LED is there but must not be taken for Caps Lock, so the source remains "none".
    addLed("input3::numlock", 0);
    EXPECT_EQ(capsLock().source(), "none");
    EXPECT_TRUE(capsLock().on());
}

TEST_F(CapsLockLeds, FollowsTheLedReadAfreshEachTime) {
    // Num Lock is lit while Caps Lock is dark, so reading the wrong LED would give the wrong
    // answer.
    addLed("input3::numlock", 1);
    addLed("input3::capslock", 0);
    const CapsLock toggle = capsLock();
    EXPECT_EQ(toggle.source(), "leds");
    EXPECT_FALSE(toggle.on());
    // The same object is asked again after the file has changed, so a brightness remembered from
    // its construction would fail here.
    setLed("input3::capslock", 1);
    EXPECT_TRUE(toggle.on());
}

TEST_F(CapsLockLeds, AnyKeyboardWithItsLedLitCounts) {
    // The dark LED comes first by name, so stopping at the first match in that order would miss
    // the lit one.
    addLed("input3::capslock", 0);
    addLed("input7::capslock", 1);
    EXPECT_TRUE(capsLock().on());
}

// What is not a regular file is no LED and is never opened to wait on: a FIFO nobody writes
// (AMORT_KEYBOARD_LEDS can name any folder) would hold the program before anything is drawn.
TEST_F(CapsLockLeds, ABrightnessThatIsNoRegularFileIsNoLed) {
    std::filesystem::create_directories(root_ / "input3::capslock");
    ASSERT_EQ(::mkfifo((root_ / "input3::capslock" / "brightness").c_str(), 0600), 0);
    const CapsLock toggle = capsLock();
    EXPECT_EQ(toggle.source(), "none");
    EXPECT_TRUE(toggle.on());
    // A proper LED beside the FIFO must still be found and followed.
    addLed("input5::capslock", 0);
    EXPECT_EQ(capsLock().source(), "leds");
    EXPECT_FALSE(capsLock().on());
}

TEST_F(CapsLockLeds, MissingDirectoryCountsAsOn) {
    EXPECT_TRUE(CapsLock(-1, CapsLockSettings{CapsLockMode::detect, {}, root_ / "absent"}).on());
}

// With an LED present and off: whether the program would wait for it.
struct SeatCase {
    const char* name;
    CapsLockMode mode;
    KeyboardSeat seat;
    // The LED is dark in this suite, so on() gives false just when it has been read.
    bool ledsRead;
};

// GoogleTest finds this by argument lookup and prints the name of the case instead of its raw
// bytes.
void PrintTo(const SeatCase& seatCase, std::ostream* out) {
    *out << seatCase.name;
}

// Takes the LED folder from one base and the parameter from the other. WithParamInterface is not
// itself a Test, so there is a single Test base.
class CapsLockSeat : public CapsLockLeds, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(CapsLockSeat, LedsAreReadOnlyWhereTheyCanBeTheUsersKeyboard) {
    addLed("input3::capslock", 0);
    const SeatCase& seatCase = GetParam();
    const CapsLock toggle = capsLock(seatCase.mode, seatCase.seat);
    EXPECT_EQ(toggle.source(), seatCase.ledsRead ? "leds" : "none");
    EXPECT_EQ(toggle.on(), !seatCase.ledsRead);
}

// With guess, the LEDs are read if there is a local display and no SSH; either condition failing
// is enough to ignore them. Detect reads them whatever the seat, even over SSH, and on ignores
// them even at a local display.
INSTANTIATE_TEST_SUITE_P(Seats, CapsLockSeat,
                         ::testing::Values(SeatCase{"LocalDisplay",
                                                    CapsLockMode::guess,
                                                    {.overSsh = false, .onLocalDisplay = true},
                                                    true},
                                           SeatCase{"SshFromALocalDisplay",
                                                    CapsLockMode::guess,
                                                    {.overSsh = true, .onLocalDisplay = true},
                                                    false},
                                           SeatCase{"NoDisplay",
                                                    CapsLockMode::guess,
                                                    {.overSsh = false, .onLocalDisplay = false},
                                                    false},
                                           SeatCase{"DetectOverSsh",
                                                    CapsLockMode::detect,
                                                    {.overSsh = true, .onLocalDisplay = false},
                                                    true},
                                           SeatCase{"OnAtALocalDisplay",
                                                    CapsLockMode::on,
                                                    {.overSsh = false, .onLocalDisplay = true},
                                                    false}),
                         test::NamedBy<&SeatCase::name>{});

// The variables of the seat, set for one case and put back after it.
struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    // What the seat should be once the variables are set; an initialiser without names gives
    // overSsh first.
    KeyboardSeat seat;
};

void PrintTo(const EnvironmentCase& environmentCase, std::ostream* out) {
    *out << environmentCase.name;
}

class SeatFromEnvironment : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    // Clearing and restoring both walk this list. A variable that a case sets but that is missing
    // here would leak into later tests.
    static constexpr std::array<const char*, 5> variables = {
        "SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "DISPLAY", "WAYLAND_DISPLAY"};
    // Holds one entry for each name above, in the same order. An empty optional means the variable
    // was not set, which is different from set to an empty string.
    std::vector<std::optional<std::string>> saved_;

    void SetUp() override {
        for (const char* variable : variables) {
            const char* value = std::getenv(variable);
            // The value is copied at once, because the pointer from getenv may no longer hold
            // after the environment changes.
            saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
            // Without this, the session in which the tests run, perhaps itself over SSH, would
            // decide the results.
            unsetenv(variable);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (saved_[i]) {
                setenv(variables[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(variables[i]);
            }
        }
    }
};

TEST_P(SeatFromEnvironment, SshAndTheDisplayVariablesTellTheSeat) {
    for (const auto& [variable, value] : GetParam().variables) {
        setenv(variable, value, 1);
    }
    // Reads the environment of the process, so it has to come after the loop that sets it.
    const KeyboardSeat seat = keyboardSeatFromEnvironment();
    EXPECT_EQ(seat.overSsh, GetParam().seat.overSsh);
    EXPECT_EQ(seat.onLocalDisplay, GetParam().seat.onLocalDisplay);
}

// Each of the three SSH variables is enough alone to mean SSH. A DISPLAY of ":0" is local, but one
// with a host in front, such as "localhost:10.0", is not. The two answers are independent, so an
// SSH terminal with ":0" gives true for both. Empty values count as not set.
INSTANTIATE_TEST_SUITE_P(
    Variables, SeatFromEnvironment,
    ::testing::Values(
        EnvironmentCase{"Nothing", {}, {.overSsh = false, .onLocalDisplay = false}},
        EnvironmentCase{"LocalX", {{"DISPLAY", ":0"}}, {.overSsh = false, .onLocalDisplay = true}},
        EnvironmentCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {false, true}},
        EnvironmentCase{"ForwardedX", {{"DISPLAY", "localhost:10.0"}}, {false, false}},
        EnvironmentCase{
            "SshConnection", {{"SSH_CONNECTION", "10.0.0.2 5022 10.0.0.1 22"}}, {true, false}},
        EnvironmentCase{"SshClient", {{"SSH_CLIENT", "10.0.0.2 5022 22"}}, {true, false}},
        EnvironmentCase{
            "SshTtyWithDisplay", {{"SSH_TTY", "/dev/pts/3"}, {"DISPLAY", ":0"}}, {true, true}},
        EnvironmentCase{"EmptyValues", {{"SSH_TTY", ""}, {"WAYLAND_DISPLAY", ""}}, {false, false}}),
    test::NamedBy<&EnvironmentCase::name>{});

struct SettingCase {
    const char* name;
    // Null stands for a variable that is not set, as getenv would report it.
    const char* value;
    CapsLockMode mode;
};

void PrintTo(const SettingCase& settingCase, std::ostream* out) {
    *out << settingCase.name;
}

class CapsLockSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(CapsLockSetting, OnlyTheTwoWordsOverrideTheGuess) {
    EXPECT_EQ(capsLockModeFrom(GetParam().value), GetParam().mode);
}

// The words must match exactly, case included: "ON" falls back to the guess, as do null and the
// empty string.
INSTANTIATE_TEST_SUITE_P(Values, CapsLockSetting,
                         ::testing::Values(SettingCase{"Unset", nullptr, CapsLockMode::guess},
                                           SettingCase{"On", "on", CapsLockMode::on},
                                           SettingCase{"Detect", "detect", CapsLockMode::detect},
                                           SettingCase{"UpperCase", "ON", CapsLockMode::guess},
                                           SettingCase{"Empty", "", CapsLockMode::guess}),
                         test::NamedBy<&SettingCase::name>{});

} // namespace
} // namespace amort
