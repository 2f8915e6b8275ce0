/*
 * Checks that settingsFromEnvironment() fills each listed member of Settings from its own
 * environment variable. One table pairs variable names with pointers to members; it supplies the
 * test parameters, the variables to clear and restore, and the members to compare. The fixture
 * clears them all before a test body sets its one.
 */
#include "support/case_names.h"
#include "system/Settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace amort {
namespace {

struct SettingCase {
    const char* variable;
    std::optional<std::string> Settings::*value;
};

void PrintTo(const SettingCase& sample, std::ostream* out) {
    *out << sample.variable;
}

const SettingCase settingCases[] = {
    {"AMORT_PRINTER", &Settings::printer},
    {"AMORT_PRINTER_TIMEOUT", &Settings::printerTimeout},
    {"AMORT_PAPER", &Settings::paper},
    {"AMORT_CAPS_LOCK", &Settings::capsLock},
    {"AMORT_KEYBOARD_LEDS", &Settings::keyboardLeds},
};

// Each case with every setting unset but its own; the environment is put back afterwards.
class SettingFromEnvironment : public ::testing::TestWithParam<SettingCase> {
protected:
    void SetUp() override {
        for (const SettingCase& sample : settingCases) {
            const char* value = std::getenv(sample.variable);
            // Copied into a string before the unsetenv below, since the pointer from getenv need
            // not outlive a change to the environment.
            saved_.emplace_back(value == nullptr ? std::nullopt
                                                 : std::optional<std::string>(value));
            ::unsetenv(sample.variable);
        }
    }
    void TearDown() override {
        // Entry i of saved_ belongs to settingCases[i], as SetUp fills it in table order; looping
        // to its size restores only what was saved.
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(settingCases[i].variable, saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(settingCases[i].variable);
            }
        }
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_P(SettingFromEnvironment, IsItsVariableAndNoOtherSettingsOne) {
    const SettingCase& sample = GetParam();
    ASSERT_EQ(::setenv(sample.variable, "value of the setting", 1), 0);
    const Settings settings = settingsFromEnvironment();
    for (const SettingCase& other : settingCases) {
        // Pointers to members are compared, so with AMORT_PAPER set only Settings::paper expects
        // the text and the other four expect nullopt.
        const std::optional<std::string> expected =
            other.value == sample.value ? std::optional<std::string>("value of the setting")
                                        : std::nullopt;
        EXPECT_EQ(settings.*other.value, expected) << other.variable;
    }
}

TEST_P(SettingFromEnvironment, SetButEmptyIsKeptApartFromUnset) {
    ASSERT_EQ(::setenv(GetParam().variable, "", 1), 0);
    // An optional holding "" differs from nullopt, so reading an empty variable as unset would
    // fail here.
    EXPECT_EQ(settingsFromEnvironment().*GetParam().value, std::optional<std::string>(""));
}

INSTANTIATE_TEST_SUITE_P(Variables, SettingFromEnvironment, ::testing::ValuesIn(settingCases),
                         test::NamedBy<&SettingCase::variable>{});

} // namespace
} // namespace amort
