/*
 * Checks the date text on fixed dates, then checks the local date against the C library's own
 * conversion of the clock. The second test also passes the real date through the text function.
 */
#include "numeric/Today.h"

#include <ctime>
#include <gtest/gtest.h>

namespace amort {
namespace {

TEST(TodayText, WritesMonthDayAndFourDigitYear) {
    struct DateCase {
        CivilDate date;
        const char* expected;
    };
    // Single-digit months and days get a leading zero, and years past 2099 keep all four digits.
    const DateCase cases[] = {
        {{1986, 4, 7}, "04-07-1986"},   {{1980, 1, 1}, "01-01-1980"},
        {{1999, 12, 31}, "12-31-1999"}, {{2000, 2, 29}, "02-29-2000"},
        {{2099, 10, 15}, "10-15-2099"}, {{2100, 3, 1}, "03-01-2100"},
        {{2345, 11, 30}, "11-30-2345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(todayText(c.date).bytes(), c.expected);
    }
}

TEST(TodayText, LocalDateIsTheLocalCalendarDay) {
    // Read the clock on both sides, so that a midnight in between cannot fail the test.
    const auto dayOf = [](std::time_t at) {
        std::tm local{};
        localtime_r(&at, &local);
        // tm_year counts from 1900 and tm_mon from 0, so April 1986 arrives as 86 and 3.
        return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    const CivilDate before = dayOf(std::time(nullptr));
    const CivilDate today = localDate();
    const CivilDate after = dayOf(std::time(nullptr));
    const auto same = [](const CivilDate& a, const CivilDate& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day;
    };
    EXPECT_TRUE(same(today, before) || same(today, after));
    EXPECT_GE(today.year, 1980);
    // Two digits, two digits and four, with two dashes, make 10.
    EXPECT_EQ(todayText(today).length(), 10);
}

} // namespace
} // namespace amort
