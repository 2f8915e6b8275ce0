/*
 * Checks what writeAll returns: 0 once a slow reader has taken everything, or the errno value of a
 * write that cannot succeed. Pipes and /dev/full provide the conditions.
 */
#include "system/ByteStreams.h"
#include "system/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace amort {
namespace {

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Pipe openPipe(int writeFlags = 0) {
    std::array<int, 2> ends{-1, -1};
    EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    Pipe pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
    // Only the write end gets the flags: the read end stays blocking, or readToEnd would take an
    // empty pipe's EAGAIN for the end.
    if (writeFlags != 0) {
        ::fcntl(pipe.write.get(), F_SETFL, ::fcntl(pipe.write.get(), F_GETFL) | writeFlags);
    }
    return pipe;
}

std::string readToEnd(int descriptor) {
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t got = 0; (got = ::read(descriptor, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

// Far more than a pipe holds, so that a non-blocking write must wait for the reader.
TEST(WriteAll, WaitsOnANonBlockingPipeUntilEveryByteIsTaken) {
    Pipe pipe = openPipe(O_NONBLOCK);
    const std::string bytes(std::size_t{4} << 20, 'x');
    std::string received;
    std::thread reader([&] { received = readToEnd(pipe.read.get()); });
    EXPECT_EQ(writeAll(pipe.write.get(), bytes), 0);
    // The reader sees the end only when the write end is closed; joining before this would wait
    // forever.
    pipe.write.reset();
    reader.join();
    EXPECT_EQ(received.size(), bytes.size());
}

TEST(WriteAll, AFullDeviceIsNoSpace) {
    const FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    EXPECT_EQ(writeAll(full.get(), "a record\n"), ENOSPC);
}

TEST(WriteAll, APipeWithoutReaderIsABrokenPipe) {
    // By default SIGPIPE would end the test process before the write could return EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe = openPipe();
    pipe.read.reset();
    EXPECT_EQ(writeAll(pipe.write.get(), "a record\n"), EPIPE);
}

} // namespace
} // namespace amort
