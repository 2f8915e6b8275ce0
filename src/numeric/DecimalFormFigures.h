#pragma once

#include "numeric/Real.h"

#include <cstddef>

namespace amort {

// The figures of any Real through its decimal form, digit by digit: the path of the Reals
// outside the exact scales, and the reference the quicker path of the others is checked
// against. `out` has room for figureCapacity characters.
std::size_t numberToTextByDecimalForm(Real x, char* out);
std::size_t formatAmountByDecimalForm(Real x, char* out);

} // namespace amort
