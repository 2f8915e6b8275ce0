/*
 * Runs text operations from tables of cases, where a row holds its call wrapped in a function and
 * a loop makes the calls. The wrapping delays a call, so that one which must fault does so inside
 * the check and not while the table is built. Accepted and refused arguments have separate tables;
 * the later tests cover the length limit, equality and independence of copies. The tests share one
 * constant text of month names.
 */
#include "numeric/Fault.h"
#include "numeric/Text.h"
#include "support/faults.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace amort {
namespace {

// The month names as the program stores them, three letters each.
const Text monthNames = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

struct CutCase {
    const char* name;
    std::function<Text()> cut;
    // A string and not a C string, so that an expected code 0 counts as a character instead of
    // ending the text.
    std::string expected;
};

struct FailingCase {
    const char* name;
    std::function<Text()> cut;
};

TEST(TextCuts, TakeTheFirstLastOrMiddleCharacters) {
    // Positions count from 1, so month m starts at 3 * m - 2: FEB at 4, DEC at 34. The names fill
    // 36 characters, so a start of 37 gives an empty text, even with a count of -1. The escape and
    // E are separate literals because \x1BE would read as one hexadecimal code.
    const CutCase cases[] = {
        {"left of MAR, 3", [] { return leftText("MAR", 3); }, "MAR"},
        {"left of MA, 3", [] { return leftText("MA", 3); }, "MA"},
        {"left, 0", [] { return leftText("MAR", 0); }, ""},
        {"right of the date, 4", [] { return rightText("04-07-1986", 4); }, "1986"},
        {"right of 86, 4", [] { return rightText("86", 4); }, "86"},
        {"right, 0", [] { return rightText("86", 0); }, ""},
        {"mid 34, 3", [] { return midText(monthNames, 34, 3); }, "DEC"},
        {"mid 36, 3", [] { return midText(monthNames, 36, 3); }, "C"},
        {"mid 37, 3", [] { return midText(monthNames, 37, 3); }, ""},
        {"mid beyond the end, negative count", [] { return midText(monthNames, 37, -1); }, ""},
        {"mid 1, 0", [] { return midText(monthNames, 1, 0); }, ""},
        {"mid 4, 3", [] { return midText(monthNames, 4, 3); }, "FEB"},
        {"repeat 0", [] { return repeatChar(0, 45); }, ""},
        {"repeat 3", [] { return repeatChar(3, 45); }, "---"},
        {"char 27", [] { return charText(27); }, "\x1B"},
        {"char 0", [] { return charText(0); }, std::string(1, '\0')},
        {"char 255", [] { return charText(255); }, "\xFF"},
        {"join", [] { return joinText(charText(27), "E"); },
         "\x1B"
         "E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cut().bytes(), c.expected) << c.name;
    }
}

TEST(TextCuts, RefuseOutOfRangeArgumentsAsIllegalFunctionCall) {
    const Text longest(std::string(Text::maxLength, 'x'));
    // The count of -1 is refused here because start 2 lies within the text.
    const FailingCase cases[] = {
        {"mid start 0",
         [] {
             return midText(monthNames, 0, 3);
         }},
        {"mid negative count within the text",
         [] {
             return midText(monthNames, 2, -1);
         }},
        {"left negative",
         [] {
             return leftText("MAR", -1);
         }},
        {"right negative",
         [] {
             return rightText("MAR", -1);
         }},
        {"repeat negative",
         [] {
             return repeatChar(-1, 45);
         }},
        {"repeat code 256",
         [] {
             return repeatChar(1, 256);
         }},
        {"char 256",
         [] {
             return charText(256);
         }},
        {"char -1",
         [] {
             return charText(-1);
         }},
        {"join beyond 32767",
         [&longest] {
             // The parts are each allowed; only their sum, maxLength + 1, is not.
             return joinText(longest, "y");
         }},
        {"text beyond 32767",
         [] {
             return Text(std::string(Text::maxLength + 1, 'x'));
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::faultOf(c.cut), FaultKind::illegalFunctionCall) << c.name;
    }
}

TEST(TextValues, JoinUpToTheLongestText) {
    // The accepted side of the limit: maxLength - 1 characters and one more.
    const Text half(std::string(Text::maxLength - 1, 'x'));
    EXPECT_EQ(joinText(half, "y").length(), Text::maxLength);
    EXPECT_EQ(repeatChar(79, 45).length(), 79);
    EXPECT_EQ(Text("").length(), 0);
}

TEST(TextValues, CompareCodeByCode) {
    struct EqualsCase {
        Text a;
        Text b;
        bool equal;
    };
    // Letter case and a trailing blank count, and a single code 0 is not an empty text.
    const EqualsCase cases[] = {
        {"y", "Y", false}, {"Y ", "Y", false},           {"", "", true},
        {"Y", "Y", true},  {charText(27), "\x1B", true}, {charText(0), "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.bytes() << " / " << c.b.bytes();
    }
}

TEST(TextValues, OperationsLeaveTheirArgumentsUnchanged) {
    const Text original = "MARCH";
    Text copy = original;
    // Here copy is both argument and target, and original must not change with it.
    copy = joinText(copy, "!");
    (void)leftText(original, 2);
    (void)midText(original, 2, 2);
    EXPECT_EQ(original.bytes(), "MARCH");
    EXPECT_EQ(copy.bytes(), "MARCH!");
}

} // namespace
} // namespace amort
