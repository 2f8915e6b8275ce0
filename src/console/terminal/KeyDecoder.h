#pragma once

#include "console/keys/Key.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

// Turns what a terminal sends for key presses into PC keys: ordinary keys as their code (UTF-8
// characters through the code page, Backspace as 8, Enter as 13), and the cursor keys, function
// keys and their Shift, Ctrl and Alt forms as code 0 with the PC scan code. It knows the reports
// of the xterm family (tmux, screen and most emulators), the VT220, rxvt and the Linux console.
// Anything it cannot read (unknown or overlong sequences, broken UTF-8, characters the code page
// lacks) is refused: dropped whole, without disturbing the keys around it.
class KeyDecoder {
public:
    // Longest escape sequence taken; a longer one is noise and is refused.
    static constexpr std::size_t maxSequenceLength = 16;

    // The bytes as they came; every key they complete becomes available to take().
    void feed(std::string_view bytes);
    // Nothing more came within the escape delay: a lone Esc is the Esc key, Esc with '[' or 'O'
    // their Alt keys, anything else unfinished is refused.
    void timeOut();
    // An escape sequence or a UTF-8 character has begun and waits for its next byte.
    bool waitingForMore() const { return !partial_.empty(); }
    bool hasKey() const { return !keys_.empty(); }
    std::size_t keyCount() const { return keys_.size(); }
    std::optional<Key> take();
    // How many reports were refused so far.
    long refusedCount() const { return refused_; }

private:
    std::string partial_;
    std::deque<Key> keys_;
    long refused_ = 0;
    // The rest of a broken sequence is dropped up to its final byte.
    bool discarding_ = false;

    void feedByte(char byte);
    void startKey(unsigned char byte);
    void continueEscape(char byte);
    void continueUtf8(unsigned char byte);
    void refusePartial();
    void refuseBrokenSequence(char lastByte);
    void discard(char byte);
};

} // namespace amort
