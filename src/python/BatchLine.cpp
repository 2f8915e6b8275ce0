#include "python/BatchLine.h"

#include "schedule/BatchInput.h"

#include <algorithm>

namespace amort {

namespace {

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char code) { return code == ' ' || code == '\t'; });
}

} // namespace

// The program's own reading of a line, so that the module's records are the program's, field
// counts and ids of broken lines included.
std::optional<LoanOutcome> computeBatchLoan(std::string_view line, bool withIds,
                                            const Text& todayText, long number) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (number == 1 && line.starts_with(byteOrderMark)) {
        line.remove_prefix(byteOrderMark.size());
    }
    const BatchLayout layout = tabLayout(withIds);
    // The reader keeps no more of a line than the longest a loan can need, and marks it cut.
    const std::size_t longest = layout.longestLine();
    const LineInfo info{number, line.size() > longest};
    if (holdsNoLoan(line, isBlank(line), info.cut, layout.hasCommentLines())) {
        return std::nullopt;
    }
    return loanOfLine(line.substr(0, longest), info, layout, todayText);
}

} // namespace amort
