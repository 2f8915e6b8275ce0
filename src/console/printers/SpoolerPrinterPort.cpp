#include "console/printers/SpoolerPrinterPort.h"

#include "console/printers/DeviceWait.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* queryProgram = spoolerQueryProgram;
constexpr std::string_view defaultDestinationAnswer = "system default destination: ";
constexpr std::chrono::seconds queryLimit{5};
constexpr std::string_view plainTextOption = "document-format=text/plain";
constexpr std::string_view rawOption = "raw";
constexpr std::string_view neverInQueueNames = "\"'#?\\";
constexpr std::size_t longestQueueName = 127;
// One page of pipe: a spooler that stops reading shows within a few thousand bytes rather than
// after the 64 KiB a pipe holds by default, which is more than most listings.
constexpr int pipeCapacity = 4096;
// How much of what lp says is read back for the user.
constexpr std::size_t mostOfLpsWords = 4096;

std::string describeExit(int status) {
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return "ended by signal " + std::to_string(WTERMSIG(status));
}

// A file in memory for one of lp's streams; -1 when none can be made (lp then writes to
// /dev/null, and its words are not heard).
FileDescriptor memoryFile(const char* name) {
    return FileDescriptor(::memfd_create(name, MFD_CLOEXEC));
}

// The last line lp wrote to `file`, of at most its last few kB: it may say a lot, and only its
// last words are for the user.
std::string lastLineOf(const FileDescriptor& file) {
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || status.st_size == 0) {
        return {};
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t length = std::min(size, mostOfLpsWords);
    std::string text(length, '\0');
    const ssize_t got = ::pread(file.get(), text.data(), length, static_cast<off_t>(size - length));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    const std::size_t lineStart = text.find_last_of('\n');
    text = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    // Shown on the user's terminal: no control codes of lp's reach it.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
    return text;
}

} // namespace

SpoolerPrinterPort::SpoolerPrinterPort(SpoolerSettings settings) : settings_(std::move(settings)) {}

SpoolerPrinterPort::~SpoolerPrinterPort() {
    // The port goes with a job open that nobody abandoned: hand over what was sent and let the
    // spooler finish on its own; nobody is left to hear how it went, so the run does not wait.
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
    jobOutput_ = memoryFile("lp-output");
    jobErrors_ = memoryFile("lp-errors");
    job_ = ChildProcess::start({.arguments = jobArguments(),
                                .pipe = PipeEnd::childReads,
                                .output = jobOutput_.get(),
                                .errors = jobErrors_.get()});
    jobBytes_ = 0;
    jobFault_ = PortStatus::taken;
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

// The job in progress goes: lp and whatever it started are killed before it can print any of it.
PortStatus SpoolerPrinterPort::cancel(PortStatus status, const std::string& reason) {
    job_.kill();
    cut_ = CutPrintout{"lp", jobBytes_};
    if (jobFault_ == PortStatus::taken) {
        jobFault_ = status;
    }
    return reason.empty() ? status : fault(status, reason);
}

PortStatus SpoolerPrinterPort::send(std::uint8_t byte) {
    return sendBlock(std::span(&byte, 1)).status;
}

BlockSent SpoolerPrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (!job_.running()) {
        if (jobFault_ != PortStatus::taken) {
            return {0, jobFault_}; // the job was cancelled: nothing more of it is taken
        }
        const PortStatus started = startJob();
        if (started != PortStatus::taken) {
            return {0, started};
        }
    }
    std::size_t taken = 0;
    int error = 0;
    try {
        error =
            writeWithTimeout(job_.pipe(), bytes, settings_.timeout, settings_.interruptions, taken);
    } catch (...) {
        jobBytes_ += taken;
        cancel(PortStatus::taken, {});
        throw;
    }
    jobBytes_ += taken;
    if (error == 0) {
        return {taken, PortStatus::taken};
    }
    if (error == ETIMEDOUT) {
        return {taken, cancel(PortStatus::timedOut,
                              "took no data for " + describeSeconds(settings_.timeout))};
    }
    return {taken, cancel(PortStatus::failed,
                          error == EPIPE ? "stopped reading the job" : std::strerror(error))};
}

// lp has all of the job: its exit says whether the spooler took it.
PortStatus SpoolerPrinterPort::awaitJob() {
    job_.closePipe();
    std::optional<int> exit;
    try {
        exit = job_.waitForExit(settings_.exitWait, settings_.interruptions);
    } catch (...) {
        cancel(PortStatus::taken, {});
        throw;
    }
    if (!exit) {
        return cancel(PortStatus::timedOut,
                      "did not finish within " + describeSeconds(settings_.exitWait));
    }
    if (!WIFEXITED(*exit) || WEXITSTATUS(*exit) != 0) {
        const std::string words = lastLineOf(jobErrors_);
        return fault(PortStatus::failed, describeExit(*exit) + (words.empty() ? "" : ": " + words));
    }
    if (const std::string receipt = lastLineOf(jobOutput_); !receipt.empty()) {
        receipts_.push_back(receipt);
    }
    return PortStatus::taken;
}

PortStatus SpoolerPrinterPort::finishJob() {
    // A job cancelled at a fault reports that fault once more, at its end.
    if (const PortStatus earlierFault = std::exchange(jobFault_, PortStatus::taken);
        earlierFault != PortStatus::taken) {
        return earlierFault;
    }
    if (!job_.running()) {
        return PortStatus::taken;
    }
    const PortStatus status = awaitJob();
    jobBytes_ = 0;
    return status;
}

void SpoolerPrinterPort::abandonJob() {
    if (job_.running() || jobFault_ != PortStatus::taken) {
        cancel(PortStatus::taken, {});
    }
    jobFault_ = PortStatus::taken;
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
