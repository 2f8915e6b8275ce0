#pragma once

#include <charconv>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <system_error>

namespace amort::test {

// A test name made from a case's data, the same in every build: letters and digits as they are,
// every other character an underscore ("12.9" is "12_9", "-3" is "_3"), nothing at all "empty".
// A name of digits alone gets a word in front ("13" is "number13"): CTest's test discovery takes
// such a name for a case's index and puts the printed parameter in its place.
inline std::string caseName(std::string_view text) {
    if (text.empty()) {
        return "empty";
    }
    std::string name;
    bool digitsAlone = true;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letterOrDigit = digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += letterOrDigit ? c : '_';
        digitsAlone = digitsAlone && digit;
    }
    return digitsAlone ? "number" + name : name;
}

// A number in its shortest exact decimal form, as a name: 0.095 is "0_095".
inline std::string caseName(double value) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    return error == std::errc{} ? caseName(std::string_view(digits, end)) : "unprintable";
}

// Names every case of a parameterised suite by one of its fields:
// `NamedBy<&MonthCase::answer>{}` as the last argument of INSTANTIATE_TEST_SUITE_P.
template <auto field> struct NamedBy {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.*field);
    }
};

} // namespace amort::test
