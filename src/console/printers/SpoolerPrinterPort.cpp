#include "console/printers/SpoolerPrinterPort.h"

#include "console/printers/DeviceWait.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

std::string describeExit(int status) {
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return "ended by signal " + std::to_string(WTERMSIG(status));
}

} // namespace

SpoolerPrinterPort::SpoolerPrinterPort(SpoolerSettings settings) : settings_(std::move(settings)) {}

SpoolerPrinterPort::~SpoolerPrinterPort() {
    // The end of a run: hand over what was sent and let the spooler finish on its own; nobody is
    // left to hear how it went, so the run does not wait for it.
    job_.closePipe();
    if (!job_.waitForExit(std::chrono::milliseconds(0))) {
        job_.release();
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
    job_ = ChildProcess::start({.arguments = jobArguments(), .pipe = PipeEnd::childReads});
    if (!job_.running()) {
        const int error = job_.startError();
        return fault(error == ENOENT || error == EACCES ? PortStatus::unavailable
                                                        : PortStatus::failed,
                     std::strerror(error));
    }
    ::fcntl(job_.pipe(), F_SETPIPE_SZ, pipeCapacity);
    return PortStatus::taken;
}

PortStatus SpoolerPrinterPort::fault(PortStatus status, const std::string& reason) {
    if (faultReason_.empty()) {
        faultReason_ = settings_.program + ": " + reason;
    }
    return status;
}

PortStatus SpoolerPrinterPort::send(std::uint8_t byte) {
    if (!job_.running()) {
        const PortStatus started = startJob();
        if (started != PortStatus::taken) {
            return started;
        }
    }
    PortStatus status = PortStatus::taken;
    try {
        status = writeByte(byte);
    } catch (...) {
        // The run ends while lp takes no data: its job is not waited for either.
        jobAbandoned_ = true;
        throw;
    }
    if (status != PortStatus::taken && jobFault_ == PortStatus::taken) {
        jobFault_ = status;
    }
    return status;
}

PortStatus SpoolerPrinterPort::writeByte(std::uint8_t byte) {
    const auto deadline = Clock::now() + settings_.timeout;
    for (;;) {
        if (writeHoldingBackSignals(job_.pipe(), byte) == 1) {
            return PortStatus::taken;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return fault(PortStatus::failed,
                         error == EPIPE ? "stopped reading the job" : std::strerror(error));
        }
        if (waitForDevice(job_.pipe(), POLLOUT, deadline, settings_.interruptions) ==
            DeviceWaitEnd::timedOut) {
            return fault(PortStatus::timedOut,
                         "took no data for " + describeSeconds(settings_.timeout));
        }
    }
}

PortStatus SpoolerPrinterPort::finishJob() {
    if (!job_.running()) {
        return PortStatus::taken;
    }
    job_.closePipe();
    // After a fault or a wait cut short by the run's end the job is not waited for: the fault was
    // reported at its byte, and a spooler that stopped taking data would only hold up the end of
    // the run. A spooler still busy after
    // its exit wait is left to finish by itself as well.
    const PortStatus earlierFault = std::exchange(jobFault_, PortStatus::taken);
    if (std::exchange(jobAbandoned_, false) || earlierFault != PortStatus::taken) {
        if (!job_.waitForExit(std::chrono::milliseconds(0))) {
            job_.release();
        }
        return earlierFault;
    }
    const std::optional<int> exit = job_.waitForExit(settings_.exitWait, settings_.interruptions);
    if (!exit) {
        job_.release();
        return fault(PortStatus::timedOut,
                     "did not finish within " + describeSeconds(settings_.exitWait));
    }
    if (!WIFEXITED(*exit) || WEXITSTATUS(*exit) != 0) {
        return fault(PortStatus::failed, describeExit(*exit));
    }
    return PortStatus::taken;
}

bool isPlausibleQueueName(std::string_view name) {
    const auto impossible = [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code <= ' ' || code == 0x7f || neverInQueueNames.find(c) != std::string_view::npos;
    };
    return !name.empty() && name.size() <= longestQueueName && name.front() != '-' &&
           name.front() != '/' && std::none_of(name.begin(), name.end(), impossible);
}

std::optional<std::string> spoolerDefaultDestination(WaitInterruptions* interruptions) {
    const std::optional<std::string> answer =
        readOutputOf({queryProgram, "-d"}, queryLimit, interruptions);
    if (!answer || !answer->starts_with(defaultDestinationAnswer)) {
        return std::nullopt;
    }
    std::string name = answer->substr(defaultDestinationAnswer.size());
    name.erase(std::find_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == ' '; }),
               name.end());
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

bool spoolerDestinationExists(const std::string& queue, WaitInterruptions* interruptions) {
    if (queue.empty()) {
        return spoolerDefaultDestination(interruptions).has_value();
    }
    return readOutputOf({queryProgram, "-v", queue}, queryLimit, interruptions).has_value();
}

} // namespace amort
