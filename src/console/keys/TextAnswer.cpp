/*
 * Reads one typed line as a single text answer. textAnswer skips the leading blanks and hands the
 * line to quotedAnswer or plainAnswer, which return the answer and the position after it; what
 * stands there decides whether the line is accepted.
 */
#include "console/keys/TextAnswer.h"

#include <algorithm>
#include <string>

namespace amort {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';
constexpr char comma = ',';

struct Split {
    std::string answer;
    std::size_t rest; // where what follows the answer starts
};

Split quotedAnswer(const std::string& line, std::size_t openingQuote) {
    const std::size_t start = openingQuote + 1;
    const std::size_t closing = line.find(quote, start);
    if (closing == std::string::npos) {
        return {line.substr(start), line.size()};
    }
    return {line.substr(start, closing - start), closing + 1};
}

Split plainAnswer(const std::string& line, std::size_t start) {
    // Without a comma, find gives npos, and the minimum turns that into the end of the line.
    const std::size_t end = std::min(line.find(comma, start), line.size());
    std::string answer = line.substr(start, end - start);
    answer.erase(answer.find_last_not_of(blank) + 1);
    return {answer, end};
}

} // namespace

std::optional<Text> textAnswer(const Text& line) {
    const std::string& codes = line.bytes();
    const std::size_t start = codes.find_first_not_of(blank);
    // A blank or empty line is an empty answer, not a refused one.
    if (start == std::string::npos) {
        return Text();
    }
    const Split split =
        codes[start] == quote ? quotedAnswer(codes, start) : plainAnswer(codes, start);
    // For `AB, C` the rest starts at the comma, so the line is refused.
    if (codes.find_first_not_of(blank, split.rest) != std::string::npos) {
        return std::nullopt;
    }
    return Text(split.answer);
}

} // namespace amort
