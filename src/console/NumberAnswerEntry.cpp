// The number answers of prompted entry, apart from the rest of the console so that a program that
// reads no numbers does not carry the conversion.
#include "console/Console.h"
#include "numeric/TextToNumber.h"

namespace amort {

Real Console::readNumberAnswer(const Text& prompt) {
    for (;;) {
        const NumberAnswer answer = answerToReal(readLine(prompt));
        if (answer.status == NumberAnswer::Status::accepted) {
            return answer.value;
        }
        refuseLine(answer.status == NumberAnswer::Status::overflow);
    }
}

} // namespace amort
