// The real program in a real terminal, ended every way there is: signals at line entry, the
// break key at the Caps Lock wait. Each run must end with its status and its report, and leave the
// terminal exactly as it found it (`stty -a` after the run equals `stty -a` before it).
#include "support/program_tmux_session.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* displayQuestion = "Are you using a color monitor ? (Y/N)";
constexpr const char* capsLockMessage = "PRESS <CAPS LOCK> KEY";
constexpr int breakStatus = 130;

// What a run's end must look like from outside.
void expectTerminalGivenBack(const TmuxSession& session) {
    EXPECT_FALSE(session.modesBefore().empty());
    EXPECT_EQ(session.modesAfter(), session.modesBefore()) << "the terminal's modes changed";
    EXPECT_EQ(session.format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

bool coreFileIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("core")) {
            return true;
        }
    }
    return false;
}

// The CPU time a process has used so far, from /proc.
milliseconds cpuTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int index = 1; index <= 15 && stat >> field; ++index) {
        if (index == 14 || index == 15) { // utime, stime
            ticks += std::stol(field);
        }
    }
    return milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

class AmortRunEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!tmuxInstalled()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
    static std::string amort() { return AMORT_PROGRAM_AMORT; }
};

// A signal sent while the program waits at its first question.
struct SignalCase {
    const char* name;
    int signal;
    // How the run ends: the shell's status, and whether it goes on after the signal (the signals
    // that are ignored), to be ended by SIGTERM.
    int status;
    bool goesOn;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) {
    *out << signalCase.name;
}

class SignalAtLineEntry : public AmortRunEnd, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalAtLineEntry, EndsInOrderOrGoesOnAndLeavesTheTerminalAsItWas) {
    const SignalCase& signalCase = GetParam();
    const TmuxSession session(amort(), {"AMORT_PRINTER=none", "AMORT_CAPS_LOCK=on"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(displayQuestion)) << session.pane();
    const pid_t program = session.programPid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, signalCase.signal), 0);
    if (signalCase.goesOn) {
        std::this_thread::sleep_for(milliseconds(300));
        session.type("Y");
        ASSERT_TRUE(session.waitFor(std::string(displayQuestion) + " Y")) << session.pane();
        ASSERT_EQ(kill(program, SIGTERM), 0);
    }
    const std::optional<int> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << session.pane();
    EXPECT_EQ(*status, signalCase.status);
    expectTerminalGivenBack(session);
    if (signalCase.status == 0) {
        EXPECT_EQ(session.pane().find(displayQuestion), std::string::npos) << session.pane();
        EXPECT_FALSE(coreFileIn(session.folder())) << "a core file was written";
        EXPECT_EQ(session.errors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtLineEntry,
    testing::Values(
        SignalCase{"Sigterm", SIGTERM, 0, false}, SignalCase{"Sighup", SIGHUP, 0, false},
        SignalCase{"Sigquit", SIGQUIT, 0, false}, SignalCase{"Sigusr1", SIGUSR1, 0, false},
        SignalCase{"Sigusr2", SIGUSR2, 0, false}, SignalCase{"Sigalrm", SIGALRM, 0, false},
        SignalCase{"Sigvtalrm", SIGVTALRM, 0, false}, SignalCase{"Sigprof", SIGPROF, 0, false},
        SignalCase{"FirstRealTimeSignal", SIGRTMIN, 0, false},
        SignalCase{"SigpipeIgnored", SIGPIPE, 0, true},
        SignalCase{"SigxfszIgnored", SIGXFSZ, 0, true},
        // A crash still ends as a crash, after the terminal has been given back.
        SignalCase{"Sigsegv", SIGSEGV, 128 + SIGSEGV, false},
        SignalCase{"Sigabrt", SIGABRT, 128 + SIGABRT, false},
        SignalCase{"Sigbus", SIGBUS, 128 + SIGBUS, false},
        SignalCase{"Sigfpe", SIGFPE, 128 + SIGFPE, false}),
    [](const testing::TestParamInfo<SignalCase>& test) { return std::string(test.param.name); });

// Keyboard LEDs of this machine, all off, where the program is told to look for them.
class LedsOff {
public:
    LedsOff() : folder_(privateFolder("leds")) {
        fs::create_directories(folder_ / "input0::capslock");
        std::ofstream(folder_ / "input0::capslock" / "brightness") << "0\n";
    }
    ~LedsOff() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    LedsOff(const LedsOff&) = delete;
    LedsOff& operator=(const LedsOff&) = delete;

    std::string setting() const { return "AMORT_KEYBOARD_LEDS=" + folder_.string(); }

private:
    fs::path folder_;
};

// Over SSH the LEDs are another keyboard's: the toggle counts as on.
TEST_F(AmortRunEnd, OverSshTheLedsOfThisMachineAreNotWaitedFor) {
    const LedsOff leds;
    const TmuxSession session(amort(), {"AMORT_PRINTER=none", leds.setting(), "DISPLAY=:0",
                                        "SSH_CONNECTION=10.0.0.2 50000 10.0.0.1 22",
                                        "SSH_CLIENT=10.0.0.2 50000 22", "SSH_TTY=/dev/pts/9"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(displayQuestion, milliseconds(5000))) << session.pane();
    EXPECT_EQ(session.pane().find(capsLockMessage), std::string::npos);
    session.press("C-c");
    EXPECT_EQ(session.waitForExit(), breakStatus);
}

// Told to detect, it waits; the wait uses no CPU to speak of, and Ctrl-C ends it at once.
TEST_F(AmortRunEnd, CtrlCAtTheCapsLockWaitBreaksAtOnceAndTheWaitIdles) {
    const LedsOff leds;
    const TmuxSession session(amort(), {"AMORT_PRINTER=none", leds.setting(),
                                        "AMORT_CAPS_LOCK=detect", "SSH_TTY=/dev/pts/9"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(capsLockMessage)) << session.pane();
    const pid_t program = session.programPid();
    ASSERT_GT(program, 0);
    const milliseconds cpuBefore = cpuTimeOf(program);
    std::this_thread::sleep_for(milliseconds(1000));
    const milliseconds cpuUsed = cpuTimeOf(program) - cpuBefore;
    // A spinning wait takes the whole second; an idle one a few milliseconds.
    EXPECT_LT(cpuUsed, milliseconds(250)) << "the Caps Lock wait is not idle";
    session.press("C-c");
    const std::optional<int> status = session.waitForExit(milliseconds(5000));
    ASSERT_TRUE(status.has_value()) << session.pane();
    EXPECT_EQ(*status, breakStatus);
    EXPECT_NE(session.pane().find("*Break*"), std::string::npos) << session.pane();
    EXPECT_EQ(session.modesAfter(), session.modesBefore());
}

} // namespace
} // namespace amort
