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

// Room for the longest figure either conversion writes: "% 15000.00E+06" and "%-123456789.00"
// have fourteen characters, the free form at most thirteen (" 1.234568E+07"). Two more, so that
// the quick forms can hand on a figure as one block of 16 bytes.
constexpr std::size_t longestFigure = 14;
constexpr std::size_t figureCapacity = 16;

// The same characters written to `out`, which must have room for figureCapacity characters;
// returns the number of characters of the figure, at most longestFigure. No terminating zero;
// what stands after the figure within figureCapacity is unspecified. Neither touches the heap.
std::size_t numberToTextInto(Real x, char* out);
std::size_t formatAmountInto(Real x, char* out);

} // namespace amort
