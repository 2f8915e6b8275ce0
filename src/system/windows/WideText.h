#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows names files and passes command lines in UTF-16; the programs keep UTF-8.

namespace amort {

// `text` in UTF-16; nothing when it is not valid UTF-8.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
// `text` in UTF-8, a lone surrogate as U+FFFD.
std::string utf8FromWide(std::wstring_view text);

} // namespace amort
