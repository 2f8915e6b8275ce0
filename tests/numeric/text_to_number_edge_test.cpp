#include "numeric/Fault.h"
#include "numeric/LongReal.h"
#include "numeric/NumberText.h"
#include "numeric/TextToNumber.h"
#include "support/faults.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

// The LongReal of a double, built from its bits: every double of up to 53 significant bits is a
// LongReal exactly.
LongReal exactLong(double value) {
    if (value == 0.0) {
        return LongReal{};
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 56));
    return makeLongReal(value < 0.0, exponent + 128, significand);
}

bool sameLong(const LongReal& a, const LongReal& b) {
    return a.toBytes() == b.toBytes();
}

struct LongCase {
    Text text;
    double expected;
};

TEST(TextToNumber, ReadsTheNumberAtTheStartOfTheText) {
    const LongCase cases[] = {
        {"12", 12},        {" 12 ", 12},       {"1 2", 12},    {"-3", -3},      {"+5", 5},
        {"- 5", -5},       {"2.5", 2.5},       {".5", 0.5},    {"12ABC", 12},   {"JAN", 0},
        {"", 0},           {"-", 0},           {".", 0},       {"1E3", 1000},   {"1e3", 1000},
        {"1.5D2", 150},    {"1E+2", 100},      {"25E-1", 2.5}, {"12%", 12},     {"12#", 12},
        {"12!", 12},       {"12 %", 12},       {"&H1F", 31},   {"&h1f", 31},    {"&HFFFF", -1},
        {"&H7FFF", 32767}, {"&H8000", -32768}, {"&17", 15},    {"&O17", 15},    {"&o17", 15},
        {"&", 0},          {"&H", 0},          {"&18", 1},     {"&17E2", 1500}, {"0E-45", 0},
        {"1E-60", 0},      {"1E-99999", 0},    {"0E38", 0},    {"\t1\n2", 12},  {"1,000", 1},
        {"00012", 12},     {"12.", 12},        {"1E", 1},      {"1E-", 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameLong(textToNumber(c.text), exactLong(c.expected)))
            << '"' << c.text.bytes() << "\" should read as " << c.expected;
    }
}

TEST(TextToNumber, TheSecondPointEndsTheNumber) {
    EXPECT_TRUE(sameLong(textToNumber("1.2.3"), textToNumber("1.2")));
    EXPECT_FALSE(sameLong(textToNumber("1.2.3"), textToNumber("1.23")));
}

TEST(TextToNumber, DigitsBeyondNineteenOnlyScaleAndMarkTheValue) {
    // 1844505522384928768 (1999 hex * 2^48) is the threshold: a 20th digit is taken in only
    // while N is below it, and each digit left out before the point scales by ten.
    EXPECT_TRUE(sameLong(textToNumber("18445055223849287670"), exactLong(18445055223849287670.0)));
    EXPECT_TRUE(sameLong(textToNumber(Text("1" + std::string(20, '0'))), exactLong(1e20)));
    // The threshold plus 16 lies half-way between two LongReals (m and m + 1, m even, times 32).
    // A nonzero digit left out behind the point moves it to the upper one.
    const std::uint64_t m = std::uint64_t{0x1999} << 43;
    const int exponentOfTimes32 = 189;
    const struct {
        const char* text;
        std::uint64_t significand;
    } cases[] = {
        {"1844505522384928784", m},
        {"1844505522384928784.0", m},
        {"1844505522384928784.1", m + 1},
        {"1844505522384928784.0001", m + 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(
            sameLong(textToNumber(c.text), makeLongReal(false, exponentOfTimes32, c.significand)))
            << c.text;
    }
}

TEST(TextToNumber, ReportsOverflow) {
    const std::string cases[] = {
        "0E39",     "9E38",    "1E39",
        "2E38",     "1E99999", "&H10000",
        "&O200000", "&200000", "1" + std::string(39, '0'),
    };
    for (const auto& text : cases) {
        EXPECT_EQ(test::faultOf([&] { (void)textToNumber(Text(text)); }), FaultKind::overflow)
            << '"' << text << '"';
    }
}

struct AnswerCase {
    Text text;
    NumberAnswer::Status status;
    double expected;
};

constexpr auto accepted = NumberAnswer::Status::accepted;
constexpr auto refused = NumberAnswer::Status::refused;
constexpr auto overflow = NumberAnswer::Status::overflow;

TEST(AnswerToReal, AcceptsANumberFollowedOnlyBySpacing) {
    const AnswerCase cases[] = {
        {"100000", accepted, 100000},
        {"1 000", accepted, 1000},
        {"", accepted, 0},
        {"   ", accepted, 0},
        {"12 %", accepted, 12},
        {"-5\t\n ", accepted, -5},
        {"&HFFFF", accepted, -1},
        {"123456789", accepted, 123456792},
        {"16777217", accepted, 16777216},
        {"1.7014117E+38", accepted, 0x1.fffffep126},
        {"1E-45", accepted, 0},
        {"12ABC", refused, 0},
        {"1,000", refused, 0},
        {"$5", refused, 0},
        {"1.2.3", refused, 0},
        {"12%%", refused, 0},
        {"1E39", overflow, 0},
        {"1.7014118E+38", overflow, 0},
        {"1.701412E+38", overflow, 0}, // the free form of the largest Real rounds up to 2^127
        {"&H10000", overflow, 0},
        {"1E39X", overflow, 0},
    };
    for (const auto& c : cases) {
        const NumberAnswer answer = answerToReal(c.text);
        EXPECT_EQ(answer.status, c.status) << '"' << c.text.bytes() << '"';
        if (c.status == accepted) {
            EXPECT_EQ(answer.value.toDouble(), c.expected) << '"' << c.text.bytes() << '"';
        }
    }
}

TEST(AnswerToReal, ReadsTheNearestRealOfADecimalFraction) {
    const std::array<std::uint8_t, 4> nearest095{0x5C, 0x8F, 0x42, 0x7D};
    EXPECT_EQ(answerToReal(".095").value.toBytes(), nearest095);
    EXPECT_EQ(answerToReal("0.095").value.toBytes(), nearest095);
}

// The tiny and huge ends go through the 2^-128 scaling and the long path; the free form shows
// the same seven digits again.
TEST(AnswerToReal, ReadsBackTheFreeFormAtBothEndsOfTheRange) {
    const char* cases[] = {"2.938736E-39", "1.70141E+38",  "1.5E-07",      "3.333333E-30",
                           "9.5",          "1.234568E+07", "5.877472E-39", "-4.5E-38"};
    for (const char* text : cases) {
        const NumberAnswer answer = answerToReal(text);
        ASSERT_EQ(answer.status, accepted) << text;
        const std::string shown = numberToText(answer.value).bytes();
        EXPECT_EQ(shown.substr(1), text[0] == '-' ? text + 1 : text);
    }
}

} // namespace
} // namespace amort
