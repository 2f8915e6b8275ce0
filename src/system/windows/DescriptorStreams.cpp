#include "system/ByteStreams.h"
#include "system/FileDescriptor.h"
#include "system/PlatformFiles.h"
#include "system/StopSignals.h"
#include "system/windows/WideText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <utility>
#include <windows.h>

namespace amort {

namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

// The C run-time opens its descriptors in text mode: the CR of every CR LF read would be taken
// out, and a Ctrl-Z would end the input. A batch's bytes are read as they are on every system.
void useBinaryMode(int descriptor) {
    ::_setmode(descriptor, _O_BINARY);
}

// The error of a failed WriteFile as the C library names it: a closed pipe is EPIPE and a full
// disk ENOSPC, as on every system.
int writeError(DWORD error) {
    switch (error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

// _read and WriteFile count in 32 bits.
unsigned int chunkSize(std::size_t size) {
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

void closeDescriptor(int descriptor) {
    ::_close(descriptor);
}

int openFileForReading(const std::string& path) {
    const std::optional<std::wstring> widePath = wideFromUtf8(path);
    if (!widePath) {
        errno = EILSEQ;
        return -1;
    }
    return ::_wopen(widePath->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// The C run-time's descriptors 0 and 1, whatever handles they stand for.
DescriptorSource standardInput() {
    return {0, "standard input"};
}

DescriptorSink standardOutput() {
    return {1, "standard output"};
}

// A console, or another character device (NUL, a printer port).
bool standardOutputIsTerminal() {
    return ::_isatty(1) != 0;
}

DescriptorSource::DescriptorSource(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    useBinaryMode(descriptor_);
}

// Bytes wait in a pipe, or it has ended; a file can always be read. A console's read waits for
// a line, so it is never ready before it.
bool DescriptorSource::ready() {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) == 0 || waiting > 0;
    }
    case FILE_TYPE_CHAR:
        return false;
    default:
        return true;
    }
}

std::size_t DescriptorSource::read(std::span<char> room) {
    for (;;) {
        if (stopRequested().load()) {
            return 0;
        }
        const int got = ::_read(descriptor_, room.data(), chunkSize(room.size()));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw InputFailure{"cannot read " + name_ + ": " + systemReason(errno)};
        }
    }
}

DescriptorSink::DescriptorSink(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

// Written with WriteFile on the descriptor's handle: the C run-time's _write loses the reason of
// a failure on a pipe (EINVAL, with no system error kept).
int writeAll(int descriptor, std::string_view bytes) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    while (!bytes.empty()) {
        DWORD put = 0;
        if (::WriteFile(handle, bytes.data(), chunkSize(bytes.size()), &put, nullptr) == 0) {
            return writeError(::GetLastError());
        }
        if (put == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(put);
    }
    return 0;
}

} // namespace amort
