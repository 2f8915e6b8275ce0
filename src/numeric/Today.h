#pragma once

#include "numeric/Text.h"

namespace amort {

struct CivilDate {
    int year;
    int month; // 1..12
    int day;   // 1..31
};

// The date as ten characters MM-DD-YYYY ("04-07-1986").
Text todayText(const CivilDate& date);
// Today's date in the local time zone, from the operating system.
CivilDate localDate();

} // namespace amort
