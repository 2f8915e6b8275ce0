#pragma once

// A program running beside the test, the way a slow producer or a service manager meets it: its
// standard input a pipe the test writes when it likes, its output read as it comes, signals sent
// while it runs. Its errors are read all along on a thread of their own, so that a program that
// fills its error pipe before it ends its output does not wait for ever on a test waiting for
// lines. That thread ends when the error pipe does, with the program; children of the program
// that outlive it holding the pipe keep finish() and the destructor waiting for them.

#include "support/piped_program.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amort {

class LiveProgram {
public:
    // `input` empty: standard input is a pipe the test writes; otherwise the file at that path.
    explicit LiveProgram(const std::vector<std::string>& arguments, const std::string& input = {}) {
        std::signal(SIGPIPE, SIG_IGN);
        std::array<int, 2> inPipe{-1, -1};
        std::array<int, 2> outPipe{-1, -1};
        std::array<int, 2> errPipe{-1, -1};
        int childInput = -1;
        if (input.empty() && ::pipe2(inPipe.data(), O_CLOEXEC) == 0) {
            childInput = inPipe[0];
            input_ = inPipe[1];
        } else if (!input.empty()) {
            childInput = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (::pipe2(outPipe.data(), O_CLOEXEC) != 0 || ::pipe2(errPipe.data(), O_CLOEXEC) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            piped::execute(arguments, childInput, outPipe[1], errPipe[1], false, {});
        }
        for (const int end : {childInput, outPipe[1], errPipe[1]}) {
            if (end >= 0) {
                ::close(end);
            }
        }
        output_ = outPipe[0];
        errors_ = errPipe[0];
        errorReader_ = std::thread([this] { errorText_ = piped::readUpTo(errors_); });
    }
    ~LiveProgram() {
        if (child_ > 0 && !finished_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (errorReader_.joinable()) {
            errorReader_.join(); // the error pipe ends with the program
        }
        for (const int end : {input_, output_, errors_}) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    void write(const std::string& bytes) { piped::writeAll(input_, bytes); }
    void closeInput() {
        ::close(input_);
        input_ = -1;
    }
    void signal(int number) const { ::kill(child_, number); }

    // Reads the output until it holds `lines` whole lines; false when the program's output ends
    // first or `limit` passes (a limit against a hang, not a measure).
    bool waitForLines(std::size_t lines, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (lineCount() < lines) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0 ||
                !readSome()) {
                return false;
            }
        }
        return true;
    }

    // The rest of the output and the errors, and how the program ended.
    ProgramRun finish() {
        while (readSome()) {
        }
        ProgramRun run;
        run.output = outputText_;
        if (errorReader_.joinable()) {
            errorReader_.join();
        }
        run.errors = errorText_;
        int status = 0;
        ::waitpid(child_, &status, 0);
        finished_ = true;
        if (WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run.signal = WTERMSIG(status);
        }
        return run;
    }

private:
    std::size_t lineCount() const {
        return static_cast<std::size_t>(std::count(outputText_.begin(), outputText_.end(), '\n'));
    }
    bool readSome() {
        std::array<char, 65536> buffer{};
        for (;;) {
            const ssize_t got = ::read(output_, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            outputText_.append(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
    }

    pid_t child_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    bool finished_ = false;
    std::string outputText_;
    std::string errorText_; // errorReader_'s until it is joined
    std::thread errorReader_;
};

} // namespace amort
