#pragma once

// What the end-to-end tests share (a test target that includes this links amort_console_printers,
// the owner of child processes): running a program from an argument vector, and a private tmux
// server (its own socket, in a temporary folder of its own, so that nothing else running is
// touched) with one session whose pane is typed into and read back as text. The server is
// killed, and its socket and folder removed, when its object goes: also when a test fails.

#include "console/printers/ChildProcess.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace amort {

struct CommandResult {
    int status = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// What a program writes goes to files, not pipes: the tmux server that new-session starts keeps
// the client's descriptors, so a pipe would never reach its end. The files have no name, and
// close on exec, so that only the program's own standard output and error hold them.
inline int unnamedFile() {
    char name[] = "/tmp/amort-command-XXXXXX";
    const int file = mkostemp(name, O_CLOEXEC);
    if (file >= 0) {
        unlink(name);
    }
    return file;
}

// Everything in `file` from its start; the file is closed.
inline std::string readAndClose(int file) {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    lseek(file, 0, SEEK_SET);
    while ((count = read(file, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    close(file);
    return text;
}

// Runs a program from an argument vector (no shell) to its end, through the same owner of child
// processes as the program's own (killed and reaped should the test give up on it).
inline CommandResult runCommand(const std::vector<std::string>& arguments) {
    constexpr std::chrono::minutes longestCommand{5};
    const int output = unnamedFile();
    const int errors = unnamedFile();
    CommandResult result;
    if (output >= 0 && errors >= 0) {
        ChildProcess child = ChildProcess::start(
            {.arguments = arguments, .output = output, .errors = errors, .ownProcessGroup = false});
        if (!child.running()) {
            result.status = 127; // not found, as a shell reports it
        } else {
            const std::optional<int> status = child.waitForExit(longestCommand);
            result.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        }
    }
    result.output = output < 0 ? "" : readAndClose(output);
    result.errors = errors < 0 ? "" : readAndClose(errors);
    return result;
}

// The tests that need a server of the machine, a terminal server (tmux) or a print system
// (CUPS), skip when AMORT_TESTS_WITHOUT_SERVERS is 1: a package build has neither to offer, and
// must not print on the build machine's queues.
inline bool serversExcluded() {
    const char* setting = std::getenv("AMORT_TESTS_WITHOUT_SERVERS");
    return setting != nullptr && std::string_view(setting) == "1";
}
inline constexpr const char* serversExcludedReason =
    "AMORT_TESTS_WITHOUT_SERVERS=1: no terminal server or print system";

// Whether the tests may start tmux: it is installed and servers are not excluded.
inline bool tmuxInstalled() {
    return !serversExcluded() && runCommand({"tmux", "-V"}).status == 0;
}
// Why tmuxInstalled() is false.
inline const char* whyNoTmux() {
    return serversExcluded() ? serversExcludedReason : "tmux is not installed";
}

// Asks `condition` every `poll` until it holds; false if it still does not after `limit`.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds poll) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(poll);
    }
    return condition();
}

// The lines of `text`, each without its newline.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// How the server and its one session are started.
struct SessionStart {
    int columns = 80;
    int rows = 25;
    std::vector<std::string> command;
    // tmux commands run in the same call as new-session: in force before the command can end.
    std::vector<std::string> alongside;
    // As under CI, where the tmux client has no TERM of its own.
    bool clientWithoutTerm = false;
};

// A new folder under the system's temporary folder, named from `label`; empty when none could be
// made.
inline std::filesystem::path privateFolder(const std::string& label) {
    constexpr std::size_t longestLabel = 40; // a socket path has room for about 100 bytes
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("amort-" + label.substr(0, longestLabel) + "-XXXXXX"))
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

// A server of its own per object, on a socket in a folder of its own; its one session is the
// target of onPane.
class TmuxServer {
public:
    static constexpr const char* session = "e2e";

    explicit TmuxServer(const std::string& label)
        : folder_(privateFolder(label)), socket_((folder_ / "tmux").string()) {}
    ~TmuxServer() {
        tmux({"kill-server"});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // Starts the server and its session, detached, the client ending once it is up.
    CommandResult start(const SessionStart& how) const {
        std::vector<std::string> arguments = {
            "new-session",           "-d", "-s", session, "-x", std::to_string(how.columns), "-y",
            std::to_string(how.rows)};
        arguments.insert(arguments.end(), how.command.begin(), how.command.end());
        if (!how.alongside.empty()) {
            arguments.emplace_back(";");
            arguments.insert(arguments.end(), how.alongside.begin(), how.alongside.end());
        }
        return runCommand(withClient(arguments, how.clientWithoutTerm));
    }

    CommandResult tmux(const std::vector<std::string>& arguments) const {
        return runCommand(withClient(arguments, false));
    }
    // The server's own folder (its socket is in it), removed with the server: a place for the
    // test's files.
    const std::filesystem::path& folder() const { return folder_; }

    // A tmux command aimed at the session's pane.
    CommandResult onPane(const std::string& command,
                         const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> full = {command, "-t", session};
        full.insert(full.end(), arguments.begin(), arguments.end());
        return tmux(full);
    }

    void sendKeys(const std::vector<std::string>& keys) const { onPane("send-keys", keys); }
    void type(const std::string& text) const { sendKeys({"-l", text}); }

    // The pane as text; `options` are capture-pane's (-e for colours, -S - for the scrollback).
    std::string capture(const std::vector<std::string>& options = {}) const {
        std::vector<std::string> arguments = {"-p"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return onPane("capture-pane", arguments).output;
    }
    std::string pane() const { return capture(); }
    // The rows of the pane, trailing blanks dropped.
    std::vector<std::string> rows() const { return linesOf(pane()); }
    // `variables` (a tmux format) as the pane has them, with tmux's newline after them.
    std::string format(const std::string& variables) const {
        return onPane("display-message", {"-p", variables}).output;
    }

private:
    std::vector<std::string> withClient(const std::vector<std::string>& arguments,
                                        bool withoutTerm) const {
        std::vector<std::string> command;
        if (withoutTerm) {
            command = {"env", "-u", "TERM"};
        }
        command.insert(command.end(), {"tmux", "-S", socket_, "-f", "/dev/null"});
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    std::filesystem::path folder_;
    std::string socket_;
};

} // namespace amort
