#include "run/CommandLine.h"

#include "amort/ProgramVersion.h"
#include "system/ByteStreams.h"

#include <cstdio>
#include <string>

namespace amort {

namespace {

bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

bool isInformationOption(std::string_view argument) {
    return isHelpOption(argument) || argument == "--version";
}

// An answer that cannot be written is said on standard error, as any write failure of
// amort-schedule's is.
int answerInformationOption(std::string_view argument, std::string_view help) {
    const std::string answer = isHelpOption(argument) ? std::string(help)
                                                      : std::string("amort ") + programVersion +
                                                            "\n" + programLicence + "\n";
    try {
        standardOutput().write(answer);
    } catch (const OutputFailure& failure) {
        std::fprintf(stderr, "amort: %s\n", failure.message.c_str());
        return writeFailureStatus;
    }
    return 0;
}

// An argument as it can be shown on the user's terminal: its control codes as "?".
std::string shownArgument(std::string_view argument) {
    std::string shown(argument);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code < ' ' || code == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const CommandLineTexts& texts) {
    if (argc == 2 && isInformationOption(argv[1])) {
        return answerInformationOption(argv[1], texts.help);
    }
    if (argc < 2) {
        return std::nullopt;
    }
    // The first argument that cannot be taken: after --help or --version, the one after it.
    const int refused = argc > 2 && isInformationOption(argv[1]) ? 2 : 1;
    std::fprintf(stderr, "amort: unexpected argument \"%s\"\n%.*s",
                 shownArgument(argv[refused]).c_str(), static_cast<int>(texts.usage.size()),
                 texts.usage.data());
    return usageStatus;
}

} // namespace amort
