#pragma once

#include "numeric/Real.h"
#include "numeric/Text.h"

#include <cstddef>

namespace amort {

// The free form: a blank or "-", then up to seven significant digits (" 9.5", "-.5",
// " 1.234568E+07").
Text numberToText(Real x);
// The money picture "######.##": nine characters, right-aligned; longer and starting with "%"
// when the value does not fit.
Text formatAmount(Real x);

// The longest figure either conversion writes: "% 15000.00E+06" and "%-123456789.00" have
// fourteen characters, the free form at most thirteen (" 1.234568E+07").
constexpr std::size_t figureCapacity = 14;

// The same characters written to `out`, which must have room for figureCapacity characters;
// no terminating zero. Returns the number of characters written. Neither touches the heap.
std::size_t numberToTextInto(Real x, char* out);
std::size_t formatAmountInto(Real x, char* out);

} // namespace amort
