#include "console/printers/FilePrinterPort.h"

#include "console/printers/DeviceWait.h"
#include "console/printers/WriteFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;

constexpr mode_t newFileMode = 0666; // narrowed by the user's umask
// A FIFO without a reader cannot be waited for with poll: its open is tried again this often.
constexpr std::chrono::milliseconds readerRetry{20};

} // namespace

FilePrinterPort::FilePrinterPort(std::string path, std::chrono::milliseconds timeout,
                                 WaitInterruptions* interruptions)
    : path_(std::move(path)), timeout_(timeout), interruptions_(interruptions) {}

PortStatus FilePrinterPort::fault(PortStatus status, const std::string& reason) {
    if (faultReason_.empty()) {
        faultReason_ = path_ + ": " + reason;
    }
    return status;
}

// Non-blocking, so that neither the open of a FIFO without a reader nor a write to a reader or
// device that takes no data can hang the program.
PortStatus FilePrinterPort::open() {
    const auto deadline = Clock::now() + timeout_;
    for (;;) {
        const int descriptor =
            ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                   newFileMode);
        if (descriptor >= 0) {
            file_.reset(descriptor);
            return PortStatus::taken;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != ENXIO) { // ENXIO: a FIFO that nobody reads yet
            return fault(statusOfWriteError(error), std::strerror(error));
        }
        const auto retry = std::min<Clock::time_point>(deadline, Clock::now() + readerRetry);
        if (waitForDevice(-1, 0, retry, interruptions_) == DeviceWaitEnd::timedOut &&
            Clock::now() >= deadline) {
            return fault(PortStatus::timedOut,
                         "no reader came within " + describeSeconds(timeout_));
        }
    }
}

PortStatus FilePrinterPort::send(std::uint8_t byte) {
    return sendBlock(std::span(&byte, 1)).status;
}

BlockSent FilePrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (!file_) {
        const PortStatus opened = open();
        if (opened != PortStatus::taken) {
            return {0, opened};
        }
    }
    std::size_t taken = 0;
    const auto count = [&] {
        jobBytes_ += taken;
    };
    int error = 0;
    try {
        error = writeWithTimeout(file_.get(), bytes, timeout_, interruptions_, taken);
    } catch (...) {
        count();
        throw;
    }
    count();
    if (error == 0) {
        return {taken, PortStatus::taken};
    }
    if (error == ETIMEDOUT) {
        return {taken,
                fault(PortStatus::timedOut, "took no data for " + describeSeconds(timeout_))};
    }
    return {taken, fault(statusOfWriteError(error),
                         error == EPIPE ? "the reader went away" : std::strerror(error))};
}

PortStatus FilePrinterPort::finishJob() {
    jobBytes_ = 0;
    return PortStatus::taken;
}

void FilePrinterPort::abandonJob() {
    if (file_) {
        cut_ = CutPrintout{path_, jobBytes_};
    }
    jobBytes_ = 0;
}

} // namespace amort
