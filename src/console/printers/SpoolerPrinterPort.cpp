#include "console/printers/SpoolerPrinterPort.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* queryProgram = "lpstat";
constexpr std::string_view defaultDestinationAnswer = "system default destination: ";
constexpr std::chrono::seconds queryLimit{5};
constexpr std::string_view plainTextOption = "document-format=text/plain";
constexpr std::string_view rawOption = "raw";
constexpr std::string_view neverInQueueNames = "\"'#?\\";
constexpr std::size_t longestQueueName = 127;
// One page of pipe: a spooler that stops reading shows within a few thousand bytes rather than
// after the 64 KiB a pipe holds by default, which is more than most listings.
constexpr int pipeCapacity = 4096;

// Writes one byte to a pipe whose reader may be gone. The SIGPIPE that would end the program is
// held back for the write and discarded: the caller gets EPIPE instead.
ssize_t writeWithoutBrokenPipeSignal(int descriptor, std::uint8_t byte) {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    const ssize_t written = ::write(descriptor, &byte, 1);
    const int error = errno;
    if (written < 0 && error == EPIPE && sigismember(&previous, SIGPIPE) == 0) {
        const timespec noWait{};
        sigtimedwait(&brokenPipe, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

PortStatus statusOfExit(std::optional<int> status) {
    if (!status) {
        return PortStatus::timedOut;
    }
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? PortStatus::taken : PortStatus::failed;
}

} // namespace

SpoolerPrinterPort::SpoolerPrinterPort(SpoolerSettings settings) : settings_(std::move(settings)) {}

SpoolerPrinterPort::~SpoolerPrinterPort() {
    // The end of a run: hand over what was sent and let the spooler finish on its own; nobody is
    // left to hear how it went, so the run does not wait for it.
    if (job_.running()) {
        closePipe();
        waitForExit(job_.pid, std::chrono::milliseconds(0));
    }
}

std::vector<std::string> SpoolerPrinterPort::jobArguments() const {
    std::vector<std::string> arguments{settings_.program};
    if (!settings_.queue.empty()) {
        arguments.insert(arguments.end(), {"-d", settings_.queue});
    }
    if (!settings_.title.empty()) {
        arguments.insert(arguments.end(), {"-t", settings_.title});
    }
    arguments.insert(arguments.end(),
                     {"-o", std::string(settings_.raw ? rawOption : plainTextOption)});
    return arguments;
}

PortStatus SpoolerPrinterPort::startJob() {
    job_ = startSpoolerProcess(jobArguments(), PipeEnd::childReads);
    if (!job_.running()) {
        return job_.startError == ENOENT || job_.startError == EACCES ? PortStatus::unavailable
                                                                      : PortStatus::failed;
    }
    ::fcntl(job_.pipe, F_SETPIPE_SZ, pipeCapacity);
    return PortStatus::taken;
}

PortStatus SpoolerPrinterPort::send(std::uint8_t byte) {
    if (!job_.running()) {
        const PortStatus started = startJob();
        if (started != PortStatus::taken) {
            return started;
        }
    }
    const PortStatus status = writeByte(byte);
    if (status != PortStatus::taken && jobFault_ == PortStatus::taken) {
        jobFault_ = status;
    }
    return status;
}

PortStatus SpoolerPrinterPort::writeByte(std::uint8_t byte) {
    const auto deadline = Clock::now() + settings_.timeout;
    for (;;) {
        if (writeWithoutBrokenPipeSignal(job_.pipe, byte) == 1) {
            return PortStatus::taken;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return PortStatus::failed;
        }
        if (!waitUntilReady(job_.pipe, POLLOUT, deadline)) {
            return PortStatus::timedOut;
        }
    }
}

void SpoolerPrinterPort::closePipe() {
    if (job_.pipe >= 0) {
        ::close(job_.pipe);
        job_.pipe = -1;
    }
}

PortStatus SpoolerPrinterPort::finishJob() {
    if (!job_.running()) {
        return PortStatus::taken;
    }
    closePipe();
    // After a fault the job is not waited for: the fault was reported at its byte, and a spooler
    // that stopped taking data would only hold up the end of the run. A spooler still busy after
    // the time-out is left to finish by itself as well.
    const bool faulted = jobFault_ != PortStatus::taken;
    const std::optional<int> exit =
        waitForExit(job_.pid, faulted ? std::chrono::milliseconds(0) : settings_.timeout);
    const PortStatus submitted = faulted ? jobFault_ : statusOfExit(exit);
    job_ = SpoolerProcess{};
    jobFault_ = PortStatus::taken;
    return submitted;
}

bool isPlausibleQueueName(std::string_view name) {
    const auto impossible = [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code <= ' ' || code == 0x7f || neverInQueueNames.find(c) != std::string_view::npos;
    };
    return !name.empty() && name.size() <= longestQueueName && name.front() != '-' &&
           name.front() != '/' && std::none_of(name.begin(), name.end(), impossible);
}

std::optional<std::string> spoolerDefaultDestination() {
    const std::optional<std::string> answer = readOutputOf({queryProgram, "-d"}, queryLimit);
    if (!answer || !answer->starts_with(defaultDestinationAnswer)) {
        return std::nullopt;
    }
    std::string name = answer->substr(defaultDestinationAnswer.size());
    name.erase(std::find_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == ' '; }),
               name.end());
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

bool spoolerDestinationExists(const std::string& queue) {
    if (queue.empty()) {
        return spoolerDefaultDestination().has_value();
    }
    return readOutputOf({queryProgram, "-v", queue}, queryLimit).has_value();
}

} // namespace amort
