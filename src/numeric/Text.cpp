/*
 * Cuts, joins and repeats texts, building each result as a new Text and leaving the arguments
 * alone. Negative counts, codes outside 0 to 255 and results that are too long throw the same
 * Fault, while a count that runs past the end just takes what is there.
 */
#include "numeric/Text.h"

#include "numeric/Fault.h"

#include <algorithm>

namespace amort {

namespace {

[[noreturn]] void illegalFunctionCall() {
    throw Fault{FaultKind::illegalFunctionCall};
}

void requireNotNegative(int n) {
    if (n < 0) {
        illegalFunctionCall();
    }
}

} // namespace

Text::Text(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() > static_cast<std::size_t>(maxLength)) {
        illegalFunctionCall();
    }
}

Text joinText(const Text& a, const Text& b) {
    std::string joined;
    joined.reserve(a.bytes().size() + b.bytes().size());
    joined.append(a.bytes()).append(b.bytes());
    return Text(joined); // the constructor refuses a total beyond maxLength
}

Text charText(int code) {
    if (code < 0 || code > 255) {
        illegalFunctionCall();
    }
    return Text(std::string(1, static_cast<char>(code)));
}

Text leftText(const Text& t, int n) {
    requireNotNegative(n);
    return Text(std::string_view(t.bytes()).substr(0, static_cast<std::size_t>(n)));
}

Text rightText(const Text& t, int n) {
    requireNotNegative(n);
    // Without the min, n = 9 on "HELLO" would give a negative start, which turns into a huge
    // unsigned offset where substr throws. With n = 2 the start is 5 - 2 = 3, giving "LO".
    const int kept = std::min(n, t.length());
    return Text(std::string_view(t.bytes()).substr(static_cast<std::size_t>(t.length() - kept)));
}

Text midText(const Text& t, int start, int count) {
    if (start < 1) {
        illegalFunctionCall();
    }
    // A start beyond the end gives the empty text before the count is looked at at all.
    if (start > t.length()) {
        return {};
    }
    requireNotNegative(count);
    // Start 2 and count 3 on "HELLO" become substr(1, 3), "ELL".
    return Text(std::string_view(t.bytes()).substr(static_cast<std::size_t>(start - 1),
                                                   static_cast<std::size_t>(count)));
}

Text repeatChar(int n, int code) {
    requireNotNegative(n);
    if (code < 0 || code > 255) {
        illegalFunctionCall();
    }
    // Checked ahead of the constructor so that a huge n never allocates its string.
    if (n > Text::maxLength) {
        illegalFunctionCall();
    }
    return Text(std::string(static_cast<std::size_t>(n), static_cast<char>(code)));
}

} // namespace amort
