// Whether the user's console comes back when amort's Windows terminal ends the hard way. Run in a
// real console (scripts/test-windows-console runs it in tmux under wine), with no argument: for
// each way of ending, it starts itself again in the same console with that way as its argument;
// the child opens the Windows terminal as amort does, shows a screen and ends that way, with no
// destructor run. Once the child is gone the parent looks at the console they share: its input
// mode as before the child, and the user's screen buffer the active one. Each child starts from the
// console as the parent found it. One line per way on standard output (which may be a file: the
// console is opened by name); the status is 0 when the console came back every time.
#include "console/screen/TextScreen.h"
#include "console/windows/native/WindowsTerminal.h"
#include "numeric/Text.h"

#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <windows.h>

namespace {

constexpr int restoredStatus = 0;
constexpr int notRestoredStatus = 1;
constexpr int usageStatus = 2;
constexpr int yellow = 14;
constexpr int blue = 1;

// The ways a run can end without the terminal's destructor.
constexpr std::array<std::string_view, 4> endings = {
    "throw",     // a C++ exception nobody catches
    "terminate", // std::terminate called
    "abort",     // std::abort called
    "fault",     // a processor fault (an access violation raised as the system raises it)
};

[[noreturn]] void endTheHardWay(std::string_view ending) {
    const std::unique_ptr<amort::Terminal> terminal = amort::openWindowsTerminal(std::nullopt);
    amort::TextScreen screen;
    screen.selectTextMode();
    screen.setColours(yellow, blue, blue);
    screen.clearScreen();
    screen.writeText(amort::Text("THE PROGRAM'S SCREEN"));
    terminal->present(screen);
    if (ending == "throw") {
        throw std::runtime_error("nobody catches this");
    }
    if (ending == "terminate") {
        std::terminate();
    }
    if (ending == "fault") {
        // As the processor reports a read of address 0; Windows shows no error box for it (wine,
        // which starts its debugger anyway, is told not to by the script).
        ::SetErrorMode(SEM_NOGPFAULTERRORBOX);
        const std::array<ULONG_PTR, 2> readOfAddressZero = {0, 0};
        ::RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, readOfAddressZero.size(),
                         readOfAddressZero.data());
    }
    std::abort();
}

// The console's own handles, whatever standard output is: its input, the user's screen buffer,
// and the screen buffer active when asked.
HANDLE openConsole(const wchar_t* name) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherited, OPEN_EXISTING, 0, nullptr);
}

struct UserConsole {
    HANDLE input = openConsole(L"CONIN$");
    HANDLE screen = openConsole(L"CONOUT$");
    DWORD mode = 0;
};

// Whether the active screen buffer is the user's: a cell written through the one reads back
// through the other (the user's own lines may have scrolled meanwhile).
bool userScreenActive(const UserConsole& console) {
    const HANDLE active = openConsole(L"CONOUT$");
    constexpr COORD corner{0, 0};
    wchar_t kept = L' ';
    DWORD count = 0;
    ::ReadConsoleOutputCharacterW(console.screen, &kept, 1, corner, &count);
    const wchar_t mark = kept == L'#' ? L'%' : L'#';
    ::WriteConsoleOutputCharacterW(active, &mark, 1, corner, &count);
    wchar_t seen = L' ';
    ::ReadConsoleOutputCharacterW(console.screen, &seen, 1, corner, &count);
    ::WriteConsoleOutputCharacterW(active, &kept, 1, corner, &count);
    ::CloseHandle(active);
    return seen == mark;
}

// Runs this program again with `ending` as its argument, on the console's own handles; its exit
// status.
DWORD runChild(const UserConsole& console, std::string_view ending) {
    std::array<wchar_t, MAX_PATH> self{};
    ::GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self.data()) + L"\" ";
    command.append(ending.begin(), ending.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = console.input;
    startup.hStdOutput = console.screen;
    startup.hStdError = console.screen;
    PROCESS_INFORMATION child{};
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &child) == 0) {
        return 0;
    }
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return status;
}

// Runs the child that ends by `ending` on the console as the parent found it; whether the console
// came back.
bool consoleComesBack(const UserConsole& console, std::string_view ending) {
    ::SetConsoleActiveScreenBuffer(console.screen);
    ::SetConsoleMode(console.input, console.mode);
    const DWORD status = runChild(console, ending);

    DWORD modeAfter = 0;
    ::GetConsoleMode(console.input, &modeAfter);
    const bool userScreen = userScreenActive(console);
    const bool sameMode = modeAfter == console.mode;
    const bool ended = status != 0;
    std::printf("%s: %s (exit status %#lx; input mode %#lx, before %#lx; %s)\n",
                std::string(ending).c_str(),
                userScreen && sameMode && ended ? "console restored" : "CONSOLE NOT RESTORED",
                static_cast<unsigned long>(status), static_cast<unsigned long>(modeAfter),
                static_cast<unsigned long>(console.mode),
                userScreen ? "the user's screen buffer active" : "another screen buffer active");
    std::fflush(stdout);
    return userScreen && sameMode && ended;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        endTheHardWay(argv[1]);
    }
    if (argc != 1) {
        std::fputs("usage: console-restore-probe\n", stderr);
        return usageStatus;
    }
    UserConsole console;
    if (::GetConsoleMode(console.input, &console.mode) == 0) {
        std::fputs("console-restore-probe: no console\n", stderr);
        return usageStatus;
    }
    bool restored = true;
    for (const std::string_view ending : endings) {
        restored = consoleComesBack(console, ending) && restored;
    }
    return restored ? restoredStatus : notRestoredStatus;
}
