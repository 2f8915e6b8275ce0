#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace amort {

// A text value: 0 to 32767 character codes of 8 bits, shown in code page 437. Copied on
// assignment; no operation changes its arguments. Positions count from 1.
class Text {
public:
    static constexpr int maxLength = 32767;

    Text() = default;
    // From bytes; longer than maxLength is Fault illegalFunctionCall.
    Text(std::string_view
             bytes); // NOLINT(google-explicit-constructor): texts are written as literals
    Text(const char* bytes)
        : Text(std::string_view(bytes)) {} // NOLINT(google-explicit-constructor)

    const std::string& bytes() const { return bytes_; }
    int length() const { return static_cast<int>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    // The code at 0-based index i (no range check beyond the standard library's).
    std::uint8_t code(int index) const { return static_cast<std::uint8_t>(bytes_[index]); }

    friend bool operator==(const Text& a, const Text& b) = default;

private:
    std::string bytes_;
};

Text joinText(const Text& a, const Text& b);
Text charText(int code);
Text leftText(const Text& t, int n);
Text rightText(const Text& t, int n);
Text midText(const Text& t, int start, int count);
Text repeatChar(int n, int code);

} // namespace amort
