#include "numeric/Today.h"

#include <ctime>
#include <string>

namespace amort {

namespace {

constexpr char dateSeparator = '-';
constexpr CivilDate earliestSystemDate{1980, 1, 1};

// Appends `value` as exactly `width` decimal digits, with leading zeros. The year keeps four
// digits for every year the operating system can give (the century is never dropped, so 2100 is
// "2100"); only a year beyond 9999 would need more, and it keeps its last four.
void appendDigits(std::string& out, int value, int width) {
    std::string digits(static_cast<std::size_t>(width), '0');
    for (int position = width - 1; position >= 0 && value > 0; --position) {
        digits[static_cast<std::size_t>(position)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out += digits;
}

} // namespace

Text todayText(const CivilDate& date) {
    std::string text;
    text.reserve(10);
    appendDigits(text, date.month, 2);
    text += dateSeparator;
    appendDigits(text, date.day, 2);
    text += dateSeparator;
    appendDigits(text, date.year, 4);
    return Text(text);
}

CivilDate localDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return earliestSystemDate; // a clock the C library cannot read: the system's first day
    }
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace amort
