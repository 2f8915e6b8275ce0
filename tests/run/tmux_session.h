#pragma once

// A real terminal for end-to-end runs of the program: a private tmux server (its own socket
// name, so that nothing else running is touched), one 80x25 session, keys sent and the pane read
// back as text. The server is killed when the session object goes.

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amort {

struct CommandResult {
    int status = -1;
    std::string output;
};

enum class Output { keep, discard };

// Runs a program from an argument vector (no shell), standard input from /dev/null, and keeps
// what it writes to standard output. A program that leaves a daemon behind (the tmux server)
// must discard its output: the daemon would hold the pipe open.
inline CommandResult runCommand(const std::vector<std::string>& arguments,
                                Output output = Output::keep) {
    std::array<int, 2> out{};
    if (pipe(out.data()) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(output == Output::keep ? out[1] : nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    CommandResult result;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while ((count = read(out[0], buffer.data(), buffer.size())) > 0) {
        result.output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The build folder of the test program: AMORT_BUILD_DIR when CTest sets it, else three levels
// above the test executable (build/<name>/tests/run/run_tests).
inline std::filesystem::path buildFolder() {
    if (const char* folder = std::getenv("AMORT_BUILD_DIR")) {
        return folder;
    }
    return std::filesystem::read_symlink("/proc/self/exe")
        .parent_path()
        .parent_path()
        .parent_path();
}

inline bool tmuxInstalled() {
    return runCommand({"tmux", "-V"}).status == 0;
}

class TmuxSession {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* exitMarker = "program exited with status ";

    // Starts `program` in a new 80x25 session with the given settings (NAME=value), from a
    // client that has no TERM, as under CI. A shell around it reports the exit status and keeps
    // the pane open, so that the terminal the program left can be looked at.
    TmuxSession(const std::string& program, const std::vector<std::string>& settings)
        : socket_("amort-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions())) {
        std::vector<std::string> command = {
            "env", "-u", "TERM", "tmux", "-L", socket_, "-f",  "/dev/null", "new-session",
            "-d",  "-x", "80",   "-y",   "25", "-s",    "e2e", "env"};
        command.insert(command.end(), settings.begin(), settings.end());
        command.insert(
            command.end(),
            {"sh", "-c", std::string("\"$0\"; echo \"") + exitMarker + "$?\"; sleep 600", program});
        started_ = Clock::now();
        startStatus_ = runCommand(command, Output::discard).status;
    }
    ~TmuxSession() { tmux({"kill-server"}); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return startStatus_ == 0; }
    Clock::time_point startTime() const { return started_; }

    CommandResult tmux(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command = {"tmux", "-L", socket_};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runCommand(command);
    }
    void type(const std::string& text) const { tmux({"send-keys", "-t", "e2e", "-l", text}); }
    void press(const std::string& key) const { tmux({"send-keys", "-t", "e2e", key}); }
    void answer(const std::string& text) const {
        if (!text.empty()) {
            type(text);
        }
        press("Enter");
    }
    // The 25 rows of the pane, trailing blanks dropped.
    std::vector<std::string> rows() const {
        const std::string text = tmux({"capture-pane", "-p", "-t", "e2e"}).output;
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             end = text.find('\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::string pane() const { return tmux({"capture-pane", "-p", "-t", "e2e"}).output; }
    // Waits until the pane shows `text` somewhere; false after `limit`.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (pane().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The program's exit status once the shell has reported it.
    std::optional<int> waitForExit() const {
        if (!waitFor(exitMarker)) {
            return std::nullopt;
        }
        const std::string text = pane();
        return std::atoi(text.c_str() + text.find(exitMarker) + std::string(exitMarker).size());
    }
    std::string format(const std::string& variables) const {
        return tmux({"display-message", "-p", "-t", "e2e", variables}).output;
    }

private:
    static int& sessions() {
        static int count = 0;
        return count;
    }

    std::string socket_;
    Clock::time_point started_;
    int startStatus_ = -1;
};

} // namespace amort
