#pragma once

#include "numeric/LongReal.h"
#include "numeric/Real.h"
#include "numeric/Text.h"

namespace amort {

// The number at the start of t, 0 when there is none; the rest of t is ignored. Fault overflow
// for a decimal exponent above 38, a value of 2^127 or more, or an &-number beyond 16 bits.
LongReal textToNumber(const Text& t);

// A typed number answer: accepted with its value, refused (anything but blanks after the number:
// "?Redo from start"), or too large for a Real ("Overflow", then "?Redo from start").
struct NumberAnswer {
    enum class Status { accepted, refused, overflow };
    Status status = Status::accepted;
    Real value;
};
// Never throws: every failure of the conversion is a status.
NumberAnswer answerToReal(const Text& t);

} // namespace amort
