#include "console/terminal/KeyDecoder.h"

#include "console/screen/Cp437.h"
#include "console/terminal/EscapeSequence.h"

#include <array>

namespace amort {

namespace {

// The byte that ends every escape sequence, known or not.
bool isFinalByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7e;
}

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// The length of the UTF-8 character a lead byte starts, 0 for a byte no character starts with
// (continuation bytes, the overlong leads C0 and C1, and leads beyond U+10FFFF).
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    return 0;
}

// The code point of a complete UTF-8 character; nullopt when it is overlong, a surrogate or
// beyond U+10FFFF.
std::optional<char32_t> utf8CodePoint(const std::string& bytes) {
    static constexpr std::array<unsigned char, 5> leadMasks = {0, 0, 0x1f, 0x0f, 0x07};
    static constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    const std::size_t length = bytes.size();
    char32_t value = static_cast<unsigned char>(bytes[0]) & leadMasks[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3f);
    }
    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

void KeyDecoder::feed(std::string_view bytes) {
    for (char byte : bytes) {
        feedByte(byte);
    }
}

std::optional<Key> KeyDecoder::take() {
    if (keys_.empty()) {
        return std::nullopt;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyDecoder::timeOut() {
    discarding_ = false;
    if (partial_.empty()) {
        return;
    }
    if (partial_.size() == 1 && static_cast<unsigned char>(partial_[0]) == keyCodes::esc) {
        keys_.push_back(keys::esc);
        partial_.clear();
        return;
    }
    if (partial_.size() == 2 && static_cast<unsigned char>(partial_[0]) == keyCodes::esc) {
        if (auto key = altKey(partial_[1])) {
            keys_.push_back(*key);
            partial_.clear();
            return;
        }
    }
    refusePartial();
}

void KeyDecoder::feedByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (discarding_) {
        discard(byte);
    } else if (partial_.empty()) {
        startKey(value);
    } else if (static_cast<unsigned char>(partial_[0]) == keyCodes::esc) {
        continueEscape(byte);
    } else {
        continueUtf8(value);
    }
}

void KeyDecoder::startKey(unsigned char byte) {
    if (byte == keyCodes::esc || utf8Length(byte) != 0) {
        partial_.push_back(static_cast<char>(byte));
    } else if (byte == keyCodes::del) {
        // Terminals send DEL for the Backspace key; the PC sends 8.
        keys_.push_back(keys::backspace);
    } else if (byte == 0) {
        // Ctrl-@ (Ctrl-2 on the PC) sends NUL; the PC reports it as an extended key.
        keys_.push_back(extendedKey(scanCodes::ctrlTwo));
    } else if (byte < 0x80) {
        keys_.push_back(ordinaryKey(byte));
    } else {
        ++refused_; // a stray continuation byte or an impossible lead
    }
}

void KeyDecoder::continueEscape(char byte) {
    partial_.push_back(byte);
    const EscapeResult result = readEscapeSequence(partial_);
    switch (result.status) {
    case EscapeStatus::incomplete:
        if (partial_.size() >= maxSequenceLength) {
            refuseBrokenSequence(byte);
        }
        return;
    case EscapeStatus::key:
        keys_.push_back(result.key);
        partial_.clear();
        return;
    case EscapeStatus::refused:
        refuseBrokenSequence(byte);
        return;
    case EscapeStatus::escThenRescan:
        keys_.push_back(result.key);
        partial_.clear();
        feedByte(byte);
        return;
    }
}

void KeyDecoder::continueUtf8(unsigned char byte) {
    if (!isContinuationByte(byte)) {
        refusePartial();
        feedByte(static_cast<char>(byte));
        return;
    }
    partial_.push_back(static_cast<char>(byte));
    if (partial_.size() < utf8Length(static_cast<unsigned char>(partial_[0]))) {
        return;
    }
    const auto codePoint = utf8CodePoint(partial_);
    const auto code = codePoint ? cp437Code(*codePoint) : std::nullopt;
    if (code) {
        keys_.push_back(ordinaryKey(*code));
        partial_.clear();
    } else {
        refusePartial();
    }
}

// A sequence refused before its final byte: what is left of it must not come out as keys. An Esc
// inside it starts the next sequence.
void KeyDecoder::refuseBrokenSequence(char lastByte) {
    refusePartial();
    if (static_cast<unsigned char>(lastByte) == keyCodes::esc) {
        feedByte(lastByte);
    } else if (!isFinalByte(static_cast<unsigned char>(lastByte))) {
        discarding_ = true;
    }
}

void KeyDecoder::discard(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value == keyCodes::esc) {
        discarding_ = false;
        feedByte(byte);
    } else if (isFinalByte(value)) {
        discarding_ = false;
    }
}

void KeyDecoder::refusePartial() {
    partial_.clear();
    ++refused_;
}

} // namespace amort
