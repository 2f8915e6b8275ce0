#pragma once

// Runs a program from an argument vector (no shell) the way a script meets it: standard input
// from a file, a pipe fed while the program runs (once, or over and over until the program stops
// reading), or closed; standard output into a pipe that is
// read to its end, a path (such as /dev/full), or a pipe whose reader goes away early.

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amort {

struct ProgramInput {
    enum class Kind { file, pipe, endlessPipe, closed };
    Kind kind = Kind::closed;
    std::string text; // the file's path, or the bytes the pipe carries (endlessly: again and again)
};

inline ProgramInput inputFromFile(std::string path) {
    return {ProgramInput::Kind::file, std::move(path)};
}
inline ProgramInput inputFromPipe(std::string bytes) {
    return {ProgramInput::Kind::pipe, std::move(bytes)};
}

struct ProgramOutput {
    enum class Kind { captured, path, closedEarly, closed };
    Kind kind = Kind::captured;
    std::string path;                // for Kind::path
    std::size_t readBeforeClose = 0; // for Kind::closedEarly: bytes read before the reader goes
};

struct ProgramRun {
    int status = -1; // the exit status, or -1 when a signal ended the program
    int signal = 0;  // the signal that ended it, if any
    std::string output;
    std::string errors;
};

namespace piped {

// False once the program stopped reading.
inline bool writeAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            if (put < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Reads until the end, or until `most` bytes when `most` is not 0.
inline std::string readUpTo(int descriptor, std::size_t most = 0) {
    std::string text;
    std::array<char, 65536> buffer{};
    while (most == 0 || text.size() < most) {
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

[[noreturn]] inline void execute(const std::vector<std::string>& arguments, int input, int output,
                                 int errors, bool ignorePipeSignal,
                                 const std::function<void()>& inChild) {
    if (input < 0) {
        ::close(STDIN_FILENO);
    } else {
        ::dup2(input, STDIN_FILENO);
    }
    if (output < 0) {
        ::close(STDOUT_FILENO);
    } else {
        ::dup2(output, STDOUT_FILENO);
    }
    ::dup2(errors, STDERR_FILENO);
    std::signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
    if (inChild) {
        inChild();
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace piped

// `inChild` runs in the child just before the program starts (limits, a user).
inline ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramInput& input,
                             const ProgramOutput& output = {}, bool ignorePipeSignal = false,
                             const std::function<void()>& inChild = {}) {
    // The test itself writes into pipes whose reader may be gone.
    std::signal(SIGPIPE, SIG_IGN);
    std::array<int, 2> inPipe{-1, -1};
    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    int childInput = -1;
    if (input.kind == ProgramInput::Kind::file) {
        childInput = ::open(input.text.c_str(), O_RDONLY | O_CLOEXEC);
    } else if ((input.kind == ProgramInput::Kind::pipe ||
                input.kind == ProgramInput::Kind::endlessPipe) &&
               ::pipe2(inPipe.data(), O_CLOEXEC) == 0) {
        childInput = inPipe[0];
    }
    int childOutput = -1;
    if (output.kind == ProgramOutput::Kind::path) {
        childOutput = ::open(output.path.c_str(), O_WRONLY | O_CLOEXEC);
    } else if (output.kind != ProgramOutput::Kind::closed &&
               ::pipe2(outPipe.data(), O_CLOEXEC) == 0) {
        childOutput = outPipe[1];
    }
    ProgramRun run;
    if (::pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        piped::execute(arguments, childInput, childOutput, errPipe[1], ignorePipeSignal, inChild);
    }
    for (const int end : {childInput, childOutput, errPipe[1]}) {
        if (end >= 0) {
            ::close(end);
        }
    }
    std::thread feeder;
    if (inPipe[1] >= 0) {
        feeder = std::thread([&] {
            const bool endless = input.kind == ProgramInput::Kind::endlessPipe;
            while (piped::writeAll(inPipe[1], input.text) && endless) {
            }
            ::close(inPipe[1]);
        });
    }
    std::thread errorReader([&] { run.errors = piped::readUpTo(errPipe[0]); });
    if (outPipe[0] >= 0) {
        if (output.kind == ProgramOutput::Kind::closedEarly) {
            run.output = piped::readUpTo(outPipe[0], output.readBeforeClose);
        } else {
            run.output = piped::readUpTo(outPipe[0]);
        }
        ::close(outPipe[0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    if (feeder.joinable()) {
        feeder.join();
    }
    errorReader.join();
    ::close(errPipe[0]);
    return run;
}

} // namespace amort
