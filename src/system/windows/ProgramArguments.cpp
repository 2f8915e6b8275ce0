#include "system/ProgramArguments.h"

#include "system/windows/WideText.h"

#include <memory>

// shellapi.h needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace amort {

namespace {

struct LocalFree {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

} // namespace

// argc and argv are in the local code page, in which a name in another script is lost: the wide
// command line is split again (CommandLineToArgvW). Only when that fails does argv serve.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFree> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) {
        return argc < 1 ? std::vector<std::string>()
                        : std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromWide(wide.get()[i]));
    }
    return arguments;
}

} // namespace amort
