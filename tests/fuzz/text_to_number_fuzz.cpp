// Any byte string as a typed answer or a converted text: no crash, no read outside the text, and
// no exception but the overflow fault the conversion is allowed. Four of the bytes also go
// through the figures, whose texts must read back.
#include "numeric/Fault.h"
#include "numeric/NumberText.h"
#include "numeric/Real.h"
#include "numeric/Text.h"
#include "numeric/TextToNumber.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace amort;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void convertText(const Text& text) {
    try {
        (void)textToNumber(text);
    } catch (const Fault& fault) {
        require(fault.kind == FaultKind::overflow);
    }
    const NumberAnswer answer = answerToReal(text);
    require(answer.status == NumberAnswer::Status::accepted ||
            answer.status == NumberAnswer::Status::refused ||
            answer.status == NumberAnswer::Status::overflow);
}

// The free form reads back as an accepted answer or, next to the largest Real, as overflow;
// a figure of the money picture that fits it reads back too.
void convertReal(const std::uint8_t* data) {
    const Real x = Real::fromBytes({data[0], data[1], data[2], data[3]});
    const Text free = numberToText(x);
    require(free.length() >= 2 && free.length() <= 13);
    require(answerToReal(free).status != NumberAnswer::Status::refused);
    const Text amount = formatAmount(x);
    require(amount.length() >= 9);
    if (amount.code(0) != '%') {
        require(amount.length() == 9 &&
                answerToReal(amount).status == NumberAnswer::Status::accepted);
    }
}

} // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t kept = std::min(size, static_cast<std::size_t>(Text::maxLength));
    convertText(Text(std::string_view(reinterpret_cast<const char*>(data), kept)));
    if (size >= 4) {
        convertReal(data);
    }
    return 0;
}
