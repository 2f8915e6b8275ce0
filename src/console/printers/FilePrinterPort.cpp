#include "console/printers/FilePrinterPort.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

constexpr mode_t newFileMode = 0666; // narrowed by the user's umask

PortStatus statusOfError(int error) {
    return error == ENOSPC || error == EDQUOT ? PortStatus::outOfPaper : PortStatus::failed;
}

} // namespace

FilePrinterPort::FilePrinterPort(std::string path) : path_(std::move(path)) {}

FilePrinterPort::~FilePrinterPort() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

PortStatus FilePrinterPort::send(std::uint8_t byte) {
    if (descriptor_ < 0) {
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                             newFileMode);
        if (descriptor_ < 0) {
            return statusOfError(errno);
        }
    }
    for (;;) {
        const ssize_t written = ::write(descriptor_, &byte, 1);
        if (written == 1) {
            return PortStatus::taken;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        return written < 0 ? statusOfError(errno) : PortStatus::failed;
    }
}

} // namespace amort
