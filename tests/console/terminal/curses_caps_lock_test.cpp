#include "console/terminal/CapsLock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace amort {
namespace {

// A stand-in for /sys/class/leds with the LEDs a test asks for.
class CapsLockLeds : public ::testing::Test {
protected:
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("amort-leds-" + std::to_string(getpid()));

    void SetUp() override { std::filesystem::create_directories(root_); }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void addLed(const std::string& name, int brightness) {
        std::filesystem::create_directories(root_ / name);
        setLed(name, brightness);
    }
    void setLed(const std::string& name, int brightness) {
        std::ofstream(root_ / name / "brightness") << brightness << "\n";
    }
};

// Not a virtual console (-1): the LEDs, or nothing, decide.
TEST_F(CapsLockLeds, NoCapsLockLedCountsAsOn) {
    addLed("input3::numlock", 0);
    const CapsLock capsLock(-1, root_);
    EXPECT_EQ(capsLock.source(), "none");
    EXPECT_TRUE(capsLock.on());
}

TEST_F(CapsLockLeds, FollowsTheLedReadAfreshEachTime) {
    addLed("input3::numlock", 1);
    addLed("input3::capslock", 0);
    const CapsLock capsLock(-1, root_);
    EXPECT_EQ(capsLock.source(), "leds");
    EXPECT_FALSE(capsLock.on());
    setLed("input3::capslock", 1);
    EXPECT_TRUE(capsLock.on());
}

TEST_F(CapsLockLeds, AnyKeyboardWithItsLedLitCounts) {
    addLed("input3::capslock", 0);
    addLed("input7::capslock", 1);
    EXPECT_TRUE(CapsLock(-1, root_).on());
}

TEST_F(CapsLockLeds, MissingDirectoryCountsAsOn) {
    EXPECT_TRUE(CapsLock(-1, root_ / "absent").on());
}

} // namespace
} // namespace amort
