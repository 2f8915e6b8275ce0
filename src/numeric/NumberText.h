#pragma once

#include "numeric/Real.h"
#include "numeric/Text.h"

namespace amort {

// The free form: a blank or "-", then up to seven significant digits (" 9.5", "-.5",
// " 1.234568E+07").
Text numberToText(Real x);
// The money picture "######.##": nine characters, right-aligned; longer and starting with "%"
// when the value does not fit.
Text formatAmount(Real x);

} // namespace amort
