// The floating-point forms of std::to_chars and std::from_chars the program uses, for a standard
// library that lacks them (emscripten 3.1.6's): scientific notation, the shortest round trip of a
// float and a double at a given precision, and a double read back. Force-included into the web
// build only when the library has none (CMakeLists.txt).
//
// The shortest round trip of a float is the first precision whose correctly rounded decimal reads
// back as the same float: the shortest decimal that does, and of those the nearest, as to_chars
// gives it. printf's %e writes the exponent as to_chars does (a sign, at least two digits).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std { // NOLINT(cert-dcl58-cpp): the overloads the library lacks, as it defines them

inline to_chars_result to_chars(char* first, char* last, double value, chars_format /*scientific*/,
                                int precision) {
    const int length =
        std::snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
    if (length < 0 || length >= last - first) {
        return {last, errc::value_too_large};
    }
    return {first + length, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    constexpr int mostFloatDigits = 9; // always enough for a float to read back the same
    to_chars_result written{last, errc::value_too_large};
    for (int precision = 0; precision < mostFloatDigits; ++precision) {
        written = to_chars(first, last, static_cast<double>(value), format, precision);
        if (written.ec != errc{}) {
            return written;
        }
        const std::string text(first, written.ptr);
        if (std::strtof(text.c_str(), nullptr) == value) {
            break;
        }
    }
    return written;
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const std::string text(first, last);
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, errc::invalid_argument};
    }
    value = read;
    return {first + (end - text.c_str()), errc{}};
}

} // namespace std
