#include "console/printers/ChildProcess.h"
#include "system/FileDescriptor.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace amort {
namespace {

using std::chrono::seconds;

// A descriptor we hold without close-on-exec (as a lock taken by whoever started us) does not
// reach the child: a child that outlived us would hold it on.
TEST(ChildProcess, GetsNoDescriptorOfOursButItsStreams) {
    constexpr int inherited = 57;
    const FileDescriptor nothing(::open("/dev/null", O_RDONLY)); // no O_CLOEXEC
    ASSERT_EQ(::dup2(nothing.get(), inherited), inherited);
    const FileDescriptor held(inherited);
    const std::optional<std::string> listed = readOutputOf({"ls", "/proc/self/fd"}, seconds(10));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->find(std::to_string(inherited)), std::string::npos) << *listed;
    EXPECT_NE(listed->find("0\n1\n2\n"), std::string::npos) << *listed;
}

// An owner that goes leaves no process behind: a child still running is killed and reaped.
TEST(ChildProcess, AChildStillRunningIsKilledAndReapedWithItsOwner) {
    pid_t pid = -1;
    {
        ChildProcess child = ChildProcess::start({.arguments = {"sleep", "30"}});
        ASSERT_TRUE(child.running());
        pid = child.pid();
        EXPECT_EQ(child.waitForExit(std::chrono::milliseconds(50)), std::nullopt);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed, and reaped: no zombie is left either";
}

TEST(ChildProcess, AProgramThatIsNotThereIsNotStarted) {
    const ChildProcess child = ChildProcess::start({.arguments = {"/nonexistent/amort-no-such"}});
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.startError(), ENOENT);
}

} // namespace
} // namespace amort
