#pragma once

#include "numeric/Text.h"
#include "schedule/LoanOutcome.h"

#include <optional>
#include <string_view>

namespace amort {

// The loan of one batch line, as amort-schedule --batch reads the same line in a file: the
// answers separated by tabs, with ids the loan's id first; a CR LF or LF at its end dropped, and
// the byte order mark of the batch's first line; a line longer than any loan's is an "answer
// too long" record, even a blank one. A blank line (blanks and tabs only) or one starting with
// "#" holds no loan: nothing, though it still counts in the numbers. `number` is the line's
// number, counted from 1.
std::optional<LoanOutcome> computeBatchLoan(std::string_view line, bool withIds,
                                            const Text& todayText, long number);

} // namespace amort
