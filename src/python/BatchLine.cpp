#include "python/BatchLine.h"

#include <utility>
#include <vector>

namespace amort {

namespace {

std::vector<std::string> tabFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', start)) {
        fields.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

LoanOutcome fieldCountError(std::size_t fields, std::string id, long number) {
    LoanOutcome outcome;
    outcome.number = number;
    outcome.id = std::move(id);
    LoanError error;
    error.kind = LoanError::Kind::fieldCount;
    error.fields = static_cast<int>(fields);
    outcome.error = error;
    return outcome;
}

} // namespace

LoanOutcome computeBatchLoan(std::string_view line, bool withIds, const Text& todayText,
                             long number) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::string id;
    if (withIds) {
        const std::size_t tab = line.find('\t');
        id = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    }
    std::vector<std::string> fields = tabFields(line);
    if (fields.size() == 4) {
        fields.emplace_back();
    }
    if (fields.size() != 5) {
        return fieldCountError(fields.size(), std::move(id), number);
    }
    const LoanAnswers answers{fields[0], fields[1], fields[2], fields[3], fields[4], std::move(id)};
    return computeLoan(answers, todayText, number);
}

} // namespace amort
