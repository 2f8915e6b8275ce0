/*
 * Converts between UTF-8 and UTF-16, calling the system twice each way: first without a buffer for
 * the length, then to fill a string of that length.
 */
#include "system/windows/WideText.h"

#include <algorithm>
#include <windows.h>

namespace amort {

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
    // The system's call fails on a length of 0, so empty text would otherwise come back as
    // invalid.
    if (text.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(text.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes a malformed sequence fail with 0 instead of being replaced.
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                          wideLength);
    return wide;
}

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int narrowLength =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(narrowLength, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr,
                          nullptr);
    return narrow;
}

} // namespace amort
