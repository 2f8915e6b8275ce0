#pragma once

#include "numeric/Text.h"
#include "schedule/LoanOutcome.h"

#include <string>
#include <string_view>

namespace amort {

// The loan of one batch line, as amort-schedule --batch reads it: the five answers separated by
// tabs (four fields leave the year empty), a CR before the line end dropped; with ids, the first
// field is the loan's id. `number` is the line's number, counted from 1.
LoanOutcome computeBatchLoan(std::string_view line, bool withIds, const Text& todayText,
                             long number);

} // namespace amort
