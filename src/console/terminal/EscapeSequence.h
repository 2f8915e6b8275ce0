#pragma once

#include "console/keys/Key.h"
#include "console/keys/KeyForms.h"

#include <optional>
#include <string_view>

namespace amort {

// What a sequence that starts with Esc amounts to so far.
enum class EscapeStatus {
    incomplete,    // a known kind of sequence, not finished yet
    key,           // a finished sequence naming a key
    refused,       // a finished or broken sequence naming no key we know
    escThenRescan, // the Esc key alone; the last byte starts something new
};

struct EscapeResult {
    EscapeStatus status = EscapeStatus::incomplete;
    Key key;
};

// Reads one sequence `bytes` (starting with Esc) as the terminals report keys: CSI (Esc '['),
// SS3 (Esc 'O'), the Linux console's Esc '[' '[' and Esc with one character for the Alt keys.
EscapeResult readEscapeSequence(std::string_view bytes);

} // namespace amort
