#include "system/ByteStreams.h"
#include "system/FileDescriptor.h"
#include "system/PlatformFiles.h"
#include "system/StopSignals.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

// A descriptor set non-blocking by whoever handed it to us: wait until it takes or gives bytes,
// instead of counting EAGAIN as a failure.
void waitUntilReady(int descriptor, short events) {
    pollfd entry{descriptor, events, 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

// Waits until the descriptor has bytes or a stop signal has come; false for the stop. Without
// the signals caught there is nothing to wait for: the read itself waits.
bool readableBeforeStop(int descriptor) {
    std::array<pollfd, 2> entries{{{descriptor, POLLIN, 0}, {stopSignalDescriptor(), POLLIN, 0}}};
    while (!stopRequested().load()) {
        if (entries[1].fd < 0 || ::poll(entries.data(), entries.size(), -1) > 0) {
            return !stopRequested().load();
        }
        if (errno != EINTR) {
            return true; // the read reports what is wrong
        }
    }
    return false;
}

// Bytes ready now, the end, or a failure: poll's answer without waiting.
bool readyNow(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, 0) != 0;
}

} // namespace

void closeDescriptor(int descriptor) {
    ::close(descriptor);
}

int openFileForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

DescriptorSource standardInput() {
    return {STDIN_FILENO, "standard input"};
}

DescriptorSink standardOutput() {
    return {STDOUT_FILENO, "standard output"};
}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

DescriptorSource::DescriptorSource(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

bool DescriptorSource::ready() {
    return readyNow(descriptor_);
}

std::size_t DescriptorSource::read(std::span<char> room) {
    for (;;) {
        if (!readableBeforeStop(descriptor_)) {
            return 0;
        }
        const ssize_t got = ::read(descriptor_, room.data(), room.size());
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilReady(descriptor_, POLLIN);
        } else if (errno != EINTR) {
            throw InputFailure{"cannot read " + name_ + ": " + systemReason(errno)};
        }
    }
}

DescriptorSink::DescriptorSink(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitUntilReady(descriptor, POLLOUT);
        } else if (put == 0 || errno != EINTR) {
            // write(2) returns 0 for a non-empty buffer only on a device that takes nothing more.
            return put == 0 ? ENOSPC : errno;
        }
    }
    return 0;
}

} // namespace amort
