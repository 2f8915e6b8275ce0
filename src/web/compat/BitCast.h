// std::bit_cast for a standard library that lacks it (emscripten 3.1.6's), from the compiler's
// own builtin. Force-included into the web build only when the library has none (CMakeLists.txt).
#pragma once

#include <type_traits>

namespace std { // NOLINT(cert-dcl58-cpp): the one function the library lacks, as it defines it

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

} // namespace std
