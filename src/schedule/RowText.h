#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace amort {

// One row's bytes in place: a row of CSV or JSON is short (its month and year have four codes at
// most, its five figures fourteen characters, the value's twenty-four or the exact decimal's 160:
// under 1,200 bytes with a CSV lead of 256), so it is built in a fixed array, with no capacity
// check per piece, and appended to the record at once.
class RowText {
public:
    // The most a fixed move writes: the row keeps this much room beyond its longest content.
    static constexpr std::size_t widestMove = 32;

    void put(char code) { *next_++ = code; }
    void put(std::string_view text) {
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }
    // `length` characters from `text`, moved as a fixed `Width` bytes, which `text` must hold:
    // one move of a size known here instead of a call for a size known only at run time.
    template <std::size_t Width> void putWithin(const char* text, std::size_t length) {
        static_assert(Width <= widestMove);
        std::memcpy(next_, text, Width);
        next_ += length;
    }
    std::string_view view() const {
        return {chars_.data(), static_cast<std::size_t>(next_ - chars_.data())};
    }

private:
    static constexpr std::size_t longestRow = 1536;
    std::array<char, longestRow + widestMove> chars_{};
    char* next_ = chars_.data();
};

// A fixed text between the values of a row, padded for RowText::putWithin.
struct Piece {
    std::array<char, RowText::widestMove> chars{};
    std::size_t length = 0;
};

constexpr Piece piece(std::string_view text) {
    Piece made;
    for (const char code : text) {
        made.chars[made.length++] = code;
    }
    return made;
}

inline void put(RowText& out, const Piece& fixed) {
    out.putWithin<RowText::widestMove>(fixed.chars.data(), fixed.length);
}

// The writers' pieces go to a row in place or, for the once-a-loan parts, to the record itself.
inline void put(RowText& out, char code) {
    out.put(code);
}
inline void put(RowText& out, std::string_view text) {
    out.put(text);
}
inline void put(std::string& out, char code) {
    out += code;
}
inline void put(std::string& out, std::string_view text) {
    out += text;
}

} // namespace amort
