#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace amort {

// What the work on one input line gives: its output, and whether that line failed.
struct LineResult {
    std::string output;
    bool failed = false;
};

// Runs `work` on every line of `input` (the number counts lines from 1) on `threads` threads and
// writes the results to `output` in input order, as soon as each one's turn comes. At most
// `window` lines are in flight at once, so memory does not grow with the length of the input.
// Returns whether any line failed.
bool runOrdered(std::istream& input, std::ostream& output, int threads, std::size_t window,
                const std::function<LineResult(const std::string& line, long number)>& work);

} // namespace amort
