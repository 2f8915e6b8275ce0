// The number answers of prompted entry, apart from the rest of the console so that a program that
// reads no numbers does not carry the conversion.
#include "console/Console.h"
#include "numeric/TextToNumber.h"

namespace amort {

namespace {

// Reading a number never ends the run: whatever fails in the conversion counts as too large.
NumberAnswer convertAnswer(const Text& line) {
    try {
        return answerToReal(line);
    } catch (const Fault&) {
        return NumberAnswer{NumberAnswer::Status::overflow, Real()};
    }
}

} // namespace

Real Console::readNumberAnswer(const Text& prompt) {
    for (;;) {
        const NumberAnswer answer = convertAnswer(readLine(prompt));
        if (answer.status == NumberAnswer::Status::accepted) {
            return answer.value;
        }
        refuseLine(answer.status == NumberAnswer::Status::overflow);
    }
}

} // namespace amort
