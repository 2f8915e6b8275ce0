#pragma once

// The program itself in a real terminal: one 80x25 tmux session of its own per run, the answers
// typed in, and the exit status read back from the pane.

#include "support/tmux_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace amort {

class TmuxSession : public TmuxServer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* exitMarker = "program exited with status ";

    // Starts `program` in a new 80x25 session with the given settings (NAME=value), from a
    // client that has no TERM, as under CI. A shell around it reports the exit status and keeps
    // the pane open, so that the terminal the program left can be looked at.
    TmuxSession(const std::string& program, const std::vector<std::string>& settings)
        : TmuxServer("amort-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions())) {
        SessionStart how{.command = {"env"}, .alongside = {}, .clientWithoutTerm = true};
        how.command.insert(how.command.end(), settings.begin(), settings.end());
        how.command.insert(
            how.command.end(),
            {"sh", "-c", std::string("\"$0\"; echo \"") + exitMarker + "$?\"; sleep 600", program});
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
    std::optional<int> waitForExit() const {
        if (!waitFor(exitMarker)) {
            return std::nullopt;
        }
        const std::string text = pane();
        return std::atoi(text.c_str() + text.find(exitMarker) + std::string(exitMarker).size());
    }

private:
    static int& sessions() {
        static int count = 0;
        return count;
    }

    Clock::time_point started_;
    int startStatus_ = -1;
};

} // namespace amort
