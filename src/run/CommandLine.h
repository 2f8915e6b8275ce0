#pragma once

#include <optional>
#include <string_view>

namespace amort {

// The texts amort answers its arguments with, each system's own: the whole help (--help) and the
// short note after an argument it does not take. Both begin "usage: amort [--help | --version]".
struct CommandLineTexts {
    std::string_view help;
    std::string_view usage;
};

// Exit statuses: an argument the program does not take (it did not start); the help or the
// version could not be written (a full disk, an I/O error).
constexpr int usageStatus = 2;
constexpr int writeFailureStatus = 3;

// amort takes no arguments but --help (or -h) and --version, alone, which it answers on standard
// output without touching the screen: status 0, or writeFailureStatus with the reason on standard
// error when the answer cannot be written. Any other argument is named on standard error (its
// control codes shown as "?") before the usage note: usageStatus. Empty without arguments: the
// program runs.
std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const CommandLineTexts& texts);

} // namespace amort
