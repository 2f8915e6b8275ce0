#pragma once

// The program itself in a real terminal: one 80x25 tmux session of its own per run, the answers
// typed in, and the exit status, the terminal's modes before and after the run and what the
// program wrote to standard error read back.

#include "support/tmux_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace amort {

class TmuxSession : public TmuxServer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* exitMarker = "program exited with status ";

    // Starts `program` in a new 80x25 session with the given settings (NAME=value), from a
    // client that has no TERM, as under CI, in the session's own folder. A shell around it keeps
    // `stty -a` before and after the run, sends the program's standard error to a file, reports
    // the exit status and keeps the pane open, so that the terminal the program left can be
    // looked at. Core files are allowed, so that a test can tell that none was written; Ctrl-C
    // reaches the program alone, as it does from an interactive shell.
    TmuxSession(const std::string& program, const std::vector<std::string>& settings)
        : TmuxServer("e2e-" + std::to_string(++sessions())) {
        SessionStart how{.command = {"env"}, .alongside = {}, .clientWithoutTerm = true};
        how.command.insert(how.command.end(), settings.begin(), settings.end());
        const std::string script =
            std::string(
                "trap : INT; cd \"$1\"; ulimit -c unlimited 2>/dev/null; stty -a > stty-before; ") +
            "\"$0\" 2> errors; s=$?; stty -a > stty-after; echo \"" + exitMarker +
            "$s\"; sleep 600";
        how.command.insert(how.command.end(), {"sh", "-c", script, program, folder().string()});
        started_ = Clock::now();
        startStatus_ = start(how).status;
    }

    bool started() const { return startStatus_ == 0; }
    Clock::time_point startTime() const { return started_; }

    void press(const std::string& key) const { sendKeys({key}); }
    void answer(const std::string& text) const {
        if (!text.empty()) {
            type(text);
        }
        press("Enter");
    }
    // Waits until the pane shows `text` somewhere; false after `limit`.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
        return waitUntil([&] { return pane().find(text) != std::string::npos; }, limit,
                         std::chrono::milliseconds(5));
    }
    // The program's exit status once the shell has reported it.
    std::optional<int>
    waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
        if (!waitFor(exitMarker, limit)) {
            return std::nullopt;
        }
        const std::string text = pane();
        return std::atoi(text.c_str() + text.find(exitMarker) + std::string(exitMarker).size());
    }
    // The program's process: the one child of the pane's shell (0 when there is none).
    pid_t programPid() const {
        std::string shell = format("#{pane_pid}");
        while (!shell.empty() && shell.back() == '\n') {
            shell.pop_back();
        }
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = 0;
        children >> pid;
        return pid;
    }

    // After the run: what the program wrote to standard error, and the terminal's modes.
    std::string errors() const { return fileText("errors"); }
    std::string modesBefore() const { return fileText("stty-before"); }
    std::string modesAfter() const { return fileText("stty-after"); }

private:
    static int& sessions() {
        static int count = 0;
        return count;
    }
    std::string fileText(const std::string& name) const {
        std::ifstream file(folder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    Clock::time_point started_;
    int startStatus_ = -1;
};

} // namespace amort
