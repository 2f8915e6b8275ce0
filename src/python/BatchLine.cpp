#include "python/BatchLine.h"

#include "schedule/BatchInput.h"

namespace amort {

// The program's own reading of a line, so that the module's records are the program's, field
// counts and ids of broken lines included.
LoanOutcome computeBatchLoan(std::string_view line, bool withIds, const Text& todayText,
                             long number) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    const LineInfo info{number, false};
    return loanOfLine(line, info, tabLayout(withIds), todayText);
}

} // namespace amort
