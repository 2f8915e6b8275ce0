// The real program in a real terminal, ended every way there is: signals at line entry, the
// break key at the Caps Lock wait. Each run must end with its status and its report, and leave the
// terminal exactly as it found it (`stty -a` after the run equals `stty -a` before it).
#include "support/case_names.h"
#include "support/program_tmux_session.h"
#include "system/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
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
            GTEST_SKIP() << whyNoTmux();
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
    test::NamedBy<&SignalCase::name>{});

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

// A terminal that cannot position the cursor is refused before anything is drawn.
TEST_F(AmortRunEnd, ATerminalWithoutCursorAddressingIsRefusedWithAClearMessage) {
    const TmuxSession session(amort(), {"TERM=dumb"});
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.waitForExit(), 2);
    EXPECT_EQ(session.errors(), "amort: cannot run on a terminal that cannot position the cursor "
                                "(TERM=dumb); use a full-screen terminal such as xterm\n");
    EXPECT_EQ(session.modesAfter(), session.modesBefore());
}

// The loan entry up to the printer question answered yes: 100000 at `rate` over `years` years,
// in whatever pane shows the program (waitFor, answer, press and pane as TmuxSession has them).
template <class Pane>
void enterAPrintedLoan(const Pane& session, const std::string& years,
                       const std::string& rate = ".10") {
    ASSERT_TRUE(session.waitFor(displayQuestion)) << session.pane();
    session.answer("Y");
    ASSERT_TRUE(session.waitFor("PRESS <ANY KEY> TO CONTINUE")) << session.pane();
    session.press("Space");
    const std::array<std::pair<const char*, std::string>, 6> answers = {{
        {"ENTER AMOUNT OF LOAN ->", "100000"},
        {"ENTER ANNUAL INTEREST RATE ->", rate},
        {"ENTER TERM IN YEARS ->", years},
        {"MONTH OF FIRST PAYMENT ->", "1"},
        {"....OTHERWISE ENTER ALL 4 DIGITS OF YEAR", ""},
        {"TRANSFER TO PRINTER (Y/N)", "Y"},
    }};
    for (const auto& [prompt, answer] : answers) {
        ASSERT_TRUE(session.waitFor(prompt)) << prompt << "\n" << session.pane();
        session.answer(answer);
    }
}

// The far ends a printed loan meets.
enum class Printer {
    fifoReaderGone,  // a FIFO whose reader takes 100 bytes and goes away
    fifoNoReader,    // a FIFO nobody opens
    fifoStalled,     // a FIFO whose reader takes nothing
    spoolerStalled,  // lp that never reads, with a day's time-out
    spoolerHangs,    // lp that never reads, with a time-out of a second
    spoolerFinishes, // lp that reads the whole job and then takes its time to exit
    spoolerQuickSet, // lp that reads everything, with a time-out set too short to be used
    missingFolder,   // a file in a folder that is not there
    deviceFull,      // /dev/full
    sizeLimit,       // a file under ulimit -f
    defaultFile,     // no setting and no spooler: ./amort-printout.txt
};

// What happens while the port waits, if anything: a signal, or a key.
struct Interruption {
    int signal = 0;
    const char* key = nullptr;
};

struct PrinterCase {
    const char* name;
    Printer printer;
    Interruption during;
    int status;
    const char* report; // on the screen; empty: none
    const char* errors; // standard error after the run, after "amort: "; "{port}" is the port
};

void PrintTo(const PrinterCase& printerCase, std::ostream* out) {
    *out << printerCase.name;
}

// Where a case's printer lives: a folder with the FIFO, the stand-ins for lp and lpstat (first on
// PATH) and the reader's end of the FIFO.
class PrinterScene {
public:
    PrinterScene() : folder_(privateFolder("printer")) {
        writeScript("lpstat", "case \"$1\" in -d) echo 'system default destination: desk';; esac\n"
                              "exit 0\n");
    }
    ~PrinterScene() {
        if (fs::exists(folder_ / "lp.pid")) {
            std::ifstream pid(folder_ / "lp.pid");
            pid_t group = 0;
            pid >> group;
            if (group > 0) {
                ::kill(-group, SIGKILL); // lp stand-ins run in a process group of their own
            }
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    PrinterScene(const PrinterScene&) = delete;
    PrinterScene& operator=(const PrinterScene&) = delete;

    void writeScript(const std::string& name, const std::string& body) const {
        std::ofstream(folder_ / name) << "#!/bin/sh\n" << body;
        fs::permissions(folder_ / name, fs::perms::owner_all);
    }
    std::string fifo() {
        const fs::path path = folder_ / "fifo";
        if (!fs::exists(path)) {
            mkfifo(path.c_str(), 0600);
        }
        return path.string();
    }
    void openReader() { reader_.reset(::open(fifo().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); }
    // Waits until `bytes` have come, takes them and closes the FIFO.
    void takeAndGo(std::size_t bytes) {
        std::string got;
        waitUntil(
            [&] {
                std::array<char, 4096> buffer{};
                const ssize_t count = ::read(reader_.get(), buffer.data(),
                                             std::min(buffer.size(), bytes - got.size()));
                if (count > 0) {
                    got.append(buffer.data(), static_cast<std::size_t>(count));
                }
                return got.size() >= bytes;
            },
            std::chrono::seconds(30), milliseconds(5));
        reader_.reset();
    }
    std::size_t bytesWaiting() const {
        int count = 0;
        return ioctl(reader_.get(), FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
    }
    const fs::path& folder() const { return folder_; }
    std::string path() const { return "PATH=" + folder_.string() + ":" + std::getenv("PATH"); }

private:
    fs::path folder_;
    FileDescriptor reader_;
};

// A stderr text as expected, where "{taken}" stands for a count of bytes ("1 byte", "512 bytes").
void expectErrorsLike(const std::string& errors, const std::string& expected) {
    constexpr std::string_view taken = "{taken}";
    const std::size_t at = expected.find(taken);
    if (at == std::string::npos) {
        EXPECT_EQ(errors, expected);
        return;
    }
    const std::string before = expected.substr(0, at);
    const std::string after = expected.substr(at + taken.size());
    const std::size_t countEnd = errors.find_first_not_of("0123456789", before.size());
    ASSERT_TRUE(errors.starts_with(before) && countEnd != std::string::npos &&
                countEnd > before.size())
        << errors;
    const std::string rest = errors.substr(countEnd);
    EXPECT_TRUE(rest == " bytes" + after || rest == " byte" + after) << errors;
}

constexpr const char* cancelledJob =
    "printout to lp cut short after {taken}: the print job was cancelled";

class PrinterFarEnd : public AmortRunEnd, public testing::WithParamInterface<PrinterCase> {
protected:
    // The settings of the case, and the program to run (a wrapper when a limit is set first).
    std::vector<std::string> set(Printer printer) {
        const std::string lpRecordsItself =
            "echo $$ > '" + (scene_.folder() / "lp.pid").string() + "'\n";
        switch (printer) {
        case Printer::fifoReaderGone:
        case Printer::fifoStalled:
            scene_.openReader();
            return {"AMORT_PRINTER=" + scene_.fifo(), "AMORT_PRINTER_TIMEOUT=1"};
        case Printer::fifoNoReader:
            return {"AMORT_PRINTER=" + scene_.fifo(), "AMORT_PRINTER_TIMEOUT=1"};
        case Printer::spoolerStalled:
            scene_.writeScript("lp", lpRecordsItself + "exec sleep 600\n");
            return {"AMORT_PRINTER=lp:", "AMORT_PRINTER_TIMEOUT=86400", scene_.path()};
        case Printer::spoolerHangs:
            scene_.writeScript("lp", lpRecordsItself + "exec sleep 600\n");
            return {"AMORT_PRINTER=lp:", "AMORT_PRINTER_TIMEOUT=1", scene_.path()};
        case Printer::spoolerFinishes:
            scene_.writeScript("lp", lpRecordsItself + "cat > /dev/null\nexec sleep 600\n");
            return {"AMORT_PRINTER=lp:", "AMORT_PRINTER_TIMEOUT=86400", scene_.path()};
        case Printer::spoolerQuickSet:
            scene_.writeScript("lp", lpRecordsItself + "cat > '" +
                                         (scene_.folder() / "job").string() + "'\n");
            return {"AMORT_PRINTER=lp:", "AMORT_PRINTER_TIMEOUT=0.0001", scene_.path()};
        case Printer::missingFolder:
            return {"AMORT_PRINTER=" + (scene_.folder() / "missing" / "out.txt").string()};
        case Printer::deviceFull:
            return {"AMORT_PRINTER=/dev/full"};
        case Printer::sizeLimit:
            scene_.writeScript("limited", "ulimit -f 4\nexec '" + amort() + "'\n");
            program_ = (scene_.folder() / "limited").string();
            return {"AMORT_PRINTER=" + (scene_.folder() / "limited.txt").string()};
        case Printer::defaultFile:
            scene_.writeScript("lpstat", "exit 1\n");
            return {scene_.path()};
        }
        return {};
    }
    // What the port said it printed to or why it failed: the port's name as the case has it.
    std::string portName(Printer printer) const {
        switch (printer) {
        case Printer::fifoReaderGone:
        case Printer::fifoNoReader:
        case Printer::fifoStalled:
            return (scene_.folder() / "fifo").string();
        case Printer::spoolerStalled:
        case Printer::spoolerHangs:
        case Printer::spoolerFinishes:
        case Printer::spoolerQuickSet:
            return "lp";
        case Printer::missingFolder:
            return (scene_.folder() / "missing" / "out.txt").string();
        case Printer::deviceFull:
            return "/dev/full";
        case Printer::sizeLimit:
            return (scene_.folder() / "limited.txt").string();
        case Printer::defaultFile:
            return "./amort-printout.txt";
        }
        return {};
    }

    PrinterScene scene_;
    std::string program_ = amort();
};

TEST_P(PrinterFarEnd, EndsInOrderWithTheReportAndTheReasonAndTheTerminalAsItWas) {
    const PrinterCase& printerCase = GetParam();
    std::vector<std::string> settings = set(printerCase.printer);
    settings.emplace_back("AMORT_CAPS_LOCK=on");
    const TmuxSession session(program_, settings);
    ASSERT_TRUE(session.started());
    // A hundred years: more than a FIFO or a pipe holds, so a reader that takes nothing stalls.
    enterAPrintedLoan(session, "100");
    if (printerCase.printer == Printer::fifoReaderGone) {
        scene_.takeAndGo(100);
    }
    if (printerCase.during.signal != 0 || printerCase.during.key != nullptr) {
        // The port is stuck: the spooler takes nothing and has a day to do it.
        std::this_thread::sleep_for(milliseconds(500));
        ASSERT_EQ(session.pane().find(TmuxSession::exitMarker), std::string::npos)
            << session.pane();
        if (printerCase.during.signal != 0) {
            ASSERT_EQ(kill(session.programPid(), printerCase.during.signal), 0);
        } else {
            session.press(printerCase.during.key);
        }
    }
    if (printerCase.status == 0 && printerCase.during.signal == 0) {
        ASSERT_TRUE(session.waitFor("DO YOU WANT ANOTHER LOAN ? (Y/N)")) << session.pane();
        session.answer("N");
    }
    const auto waitStarted = std::chrono::steady_clock::now();
    const std::optional<int> status = session.waitForExit(milliseconds(10000));
    ASSERT_TRUE(status.has_value()) << session.pane();
    EXPECT_LT(std::chrono::steady_clock::now() - waitStarted, std::chrono::seconds(5));
    EXPECT_EQ(*status, printerCase.status);
    if (std::string(printerCase.report).empty()) {
        EXPECT_EQ(session.pane().find(" in line "), std::string::npos) << session.pane();
    } else {
        EXPECT_NE(session.pane().find(printerCase.report), std::string::npos) << session.pane();
    }
    std::string expectedErrors = printerCase.errors;
    if (const auto port = expectedErrors.find("{port}"); port != std::string::npos) {
        expectedErrors.replace(port, std::string("{port}").size(), portName(printerCase.printer));
    }
    expectErrorsLike(session.errors(),
                     expectedErrors.empty() ? "" : "amort: " + expectedErrors + "\n");
    expectTerminalGivenBack(session);
    const bool lpLeftBehind = printerCase.printer == Printer::spoolerStalled ||
                              printerCase.printer == Printer::spoolerHangs ||
                              printerCase.printer == Printer::spoolerFinishes;
    if (lpLeftBehind) {
        const fs::path lpPid = scene_.folder() / "lp.pid";
        ASSERT_TRUE(fs::exists(lpPid));
        std::ifstream recorded(lpPid);
        pid_t pid = 0;
        ASSERT_TRUE(recorded >> pid);
        EXPECT_EQ(kill(pid, 0), -1) << "the cancelled job's lp still runs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrinterFarEnd,
    testing::Values(
        PrinterCase{"FifoReaderGone",
                    Printer::fifoReaderGone,
                    {},
                    1,
                    "Device Fault in line ",
                    "{port}: the reader went away; the printout was cut short after {taken}"},
        PrinterCase{"FifoWithoutReader",
                    Printer::fifoNoReader,
                    {},
                    1,
                    "Device Timeout in line 470",
                    "{port}: no reader came within 1 second"},
        PrinterCase{"FifoReaderStalls",
                    Printer::fifoStalled,
                    {},
                    1,
                    "Device Timeout in line ",
                    "{port}: took no data for 1 second; the printout was cut short after {taken}"},
        PrinterCase{"StalledSpoolerSigterm",
                    Printer::spoolerStalled,
                    {.signal = SIGTERM},
                    0,
                    "",
                    cancelledJob},
        PrinterCase{"StalledSpoolerSighup",
                    Printer::spoolerStalled,
                    {.signal = SIGHUP},
                    0,
                    "",
                    cancelledJob},
        PrinterCase{"StalledSpoolerCtrlC",
                    Printer::spoolerStalled,
                    {.key = "C-c"},
                    130,
                    "*Break*",
                    cancelledJob},
        PrinterCase{"HangingSpoolerTimesOut",
                    Printer::spoolerHangs,
                    {},
                    1,
                    "Device Timeout in line ",
                    "lp: took no data for 1 second; the printout was cut short after {taken}"},
        PrinterCase{"CtrlCWhileTheSpoolerFinishes",
                    Printer::spoolerFinishes,
                    {.key = "C-c"},
                    130,
                    "*Break*",
                    cancelledJob},
        PrinterCase{"TooShortATimeoutIsNotUsed",
                    Printer::spoolerQuickSet,
                    {},
                    0,
                    "",
                    "AMORT_PRINTER_TIMEOUT=0.0001 is outside 0.1 to 86400 seconds: 30 seconds "
                    "were used"},
        PrinterCase{"MissingFolder",
                    Printer::missingFolder,
                    {},
                    1,
                    "Device Fault in line 470",
                    "{port}: No such file or directory"},
        PrinterCase{"DeviceFull",
                    Printer::deviceFull,
                    {},
                    1,
                    "Out of Paper in line 470",
                    "{port}: No space left on device"},
        PrinterCase{"FileSizeLimit",
                    Printer::sizeLimit,
                    {},
                    1,
                    "Out of Paper in line ",
                    "{port}: File too large; the printout was cut short after 2048 bytes"},
        PrinterCase{"DefaultFileIsNamed", Printer::defaultFile, {}, 0, "", "printed to {port}"}),
    test::NamedBy<&PrinterCase::name>{});

// A printed listing that goes on for ever (1,398,102 years at .00001: the balance never falls)
// to a printer that keeps up, ended from outside while it prints: between two lines, with the
// lines so far in the printout, the stderr line saying it was cut, the terminal as it was.
enum class FastPrinter { nullDevice, file, pdf };

struct ListingEndCase {
    const char* name;
    FastPrinter printer;
    Interruption end;
    int status;
    const char* report; // on the screen; empty: none
};

void PrintTo(const ListingEndCase& listingCase, std::ostream* out) {
    *out << listingCase.name;
}

class EndlessPrintedListing : public AmortRunEnd,
                              public testing::WithParamInterface<ListingEndCase> {
protected:
    EndlessPrintedListing() : folder_(privateFolder("listing")) {}
    ~EndlessPrintedListing() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    EndlessPrintedListing(const EndlessPrintedListing&) = delete;
    EndlessPrintedListing& operator=(const EndlessPrintedListing&) = delete;

    // Where the printout goes, as the line after the run names it.
    std::string target(FastPrinter printer) const {
        switch (printer) {
        case FastPrinter::nullDevice:
            return "/dev/null";
        case FastPrinter::file:
            return (folder_ / "out.txt").string();
        case FastPrinter::pdf:
            return (folder_ / "out.pdf").string();
        }
        return {};
    }

    fs::path folder_;
};

TEST_P(EndlessPrintedListing, EndsBetweenTwoLinesAndSaysThePrintoutWasCut) {
    const ListingEndCase& listingCase = GetParam();
    const std::string printer = target(listingCase.printer);
    const std::string setting =
        listingCase.printer == FastPrinter::pdf ? "pdf:" + printer : printer;
    const TmuxSession session(amort(), {"AMORT_PRINTER=" + setting, "AMORT_CAPS_LOCK=on"});
    ASSERT_TRUE(session.started());
    enterAPrintedLoan(session, "1398102", ".00001");
    std::this_thread::sleep_for(milliseconds(500));
    const pid_t program = session.programPid();
    ASSERT_GT(program, 0) << session.pane();
    if (listingCase.end.signal != 0) {
        ASSERT_EQ(kill(program, listingCase.end.signal), 0);
    } else {
        session.press(listingCase.end.key);
    }
    const std::optional<int> status = session.waitForExit(milliseconds(10000));
    ASSERT_TRUE(status.has_value()) << "still printing\n" << session.pane();
    EXPECT_EQ(*status, listingCase.status);
    if (std::string(listingCase.report).empty()) {
        EXPECT_EQ(session.pane().find(" in line "), std::string::npos) << session.pane();
    } else {
        EXPECT_NE(session.pane().find(listingCase.report), std::string::npos) << session.pane();
    }
    expectErrorsLike(session.errors(),
                     "amort: printout to " + printer + " cut short after {taken}\n");
    if (listingCase.printer == FastPrinter::file) {
        std::ifstream file(folder_ / "out.txt", std::ios::binary);
        const std::string printed((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        EXPECT_GT(printed.size(), 10000U);
        EXPECT_TRUE(printed.ends_with("\r\n")) << "the last line is whole";
        EXPECT_NE(session.errors().find(std::to_string(printed.size()) + " bytes"),
                  std::string::npos)
            << session.errors();
    }
    if (listingCase.printer == FastPrinter::pdf) {
        const CommandResult info = runCommand({"pdfinfo", printer});
        EXPECT_EQ(info.status, 0) << info.errors;
    }
    expectTerminalGivenBack(session);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndlessPrintedListing,
    testing::Values(
        ListingEndCase{"SigtermToNull", FastPrinter::nullDevice, {.signal = SIGTERM}, 0, ""},
        ListingEndCase{"SighupToNull", FastPrinter::nullDevice, {.signal = SIGHUP}, 0, ""},
        ListingEndCase{"CtrlCToNull", FastPrinter::nullDevice, {.key = "C-c"}, 130, "*Break*"},
        ListingEndCase{"SigtermToFile", FastPrinter::file, {.signal = SIGTERM}, 0, ""},
        ListingEndCase{"SighupToFile", FastPrinter::file, {.signal = SIGHUP}, 0, ""},
        ListingEndCase{"CtrlCToFile", FastPrinter::file, {.key = "C-c"}, 130, "*Break*"},
        ListingEndCase{"SigtermToPdf", FastPrinter::pdf, {.signal = SIGTERM}, 0, ""},
        ListingEndCase{"SighupToPdf", FastPrinter::pdf, {.signal = SIGHUP}, 0, ""},
        ListingEndCase{"CtrlCToPdf", FastPrinter::pdf, {.key = "C-c"}, 130, "*Break*"}),
    test::NamedBy<&ListingEndCase::name>{});

// Ctrl-Z needs a shell with job control (a shell without it leaves the program in an orphaned
// process group, where a stop is not taken): an interactive bash in a pane of its own, the
// program started from it as a job, its standard error into a file, and what the shell says
// read back from the pane.
class PrintingJob : public AmortRunEnd {
protected:
    PrintingJob() : server_("job") {}

    void SetUp() override {
        AmortRunEnd::SetUp();
        if (IsSkipped()) {
            return;
        }
        const SessionStart how{.command = {"env", "PS1=$ ", "bash", "--norc", "--noprofile", "-i"},
                               .alongside = {},
                               .clientWithoutTerm = true};
        ASSERT_EQ(server_.start(how).status, 0);
        typeLine("cd '" + server_.folder().string() + "' && stty -a > stty-before");
        typeLine("AMORT_PRINTER=/dev/null AMORT_CAPS_LOCK=on '" + amort() + "' 2> errors");
    }

    void typeLine(const std::string& line) const {
        if (!line.empty()) {
            server_.type(line);
        }
        server_.sendKeys({"Enter"});
    }
    bool paneShows(const std::string& text) const {
        return waitUntil([&] { return server_.pane().find(text) != std::string::npos; },
                         milliseconds(10000), milliseconds(5));
    }
    // The pane of the job's shell, as enterAPrintedLoan reads and types into it.
    struct ShellPane {
        const PrintingJob& job;
        bool waitFor(const std::string& text) const { return job.paneShows(text); }
        void answer(const std::string& text) const { job.typeLine(text); }
        void press(const std::string& key) const { job.server_.sendKeys({key}); }
        std::string pane() const { return job.server_.pane(); }
    };

    // The endless listing, printing: stopped by Ctrl-Z between two lines.
    void printAndSuspend() const {
        enterAPrintedLoan(ShellPane{*this}, "1398102", ".00001");
        std::this_thread::sleep_for(milliseconds(500));
        server_.sendKeys({"C-z"});
        ASSERT_TRUE(paneShows("Stopped")) << server_.pane();
    }
    // After the job's end: the terminal's modes as they were, and the printout said to be cut.
    void expectEndedInOrder() const {
        typeLine("stty -a > stty-after; echo \"modes\"\"kept\"");
        ASSERT_TRUE(paneShows("modeskept")) << server_.pane();
        EXPECT_EQ(fileText("stty-after"), fileText("stty-before"));
        expectErrorsLike(fileText("errors"),
                         "amort: printout to /dev/null cut short after {taken}\n");
    }
    std::string fileText(const std::string& name) const {
        std::ifstream file(server_.folder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    TmuxServer server_;
};

TEST_F(PrintingJob, CtrlZSuspendsBetweenLinesAndFgPrintsOnUntilCtrlC) {
    printAndSuspend();
    const std::string stopped = fileText("errors");
    typeLine("fg");
    std::this_thread::sleep_for(milliseconds(300));
    server_.sendKeys({"C-c"});
    ASSERT_TRUE(paneShows("*Break*")) << server_.pane();
    typeLine("echo \"job status=$?\"");
    ASSERT_TRUE(paneShows("job status=130")) << server_.pane();
    expectEndedInOrder();
    EXPECT_EQ(stopped, "") << "the run went on after the suspension";
}

// bash's "kill %1" sends SIGTERM and SIGCONT: the job ends, in the background, without stopping
// again to take the terminal back (it gave it back when it was suspended).
TEST_F(PrintingJob, KillOfTheSuspendedJobEndsIt) {
    printAndSuspend();
    typeLine("jobs -p > job-pid");
    ASSERT_TRUE(waitUntil([&] { return !fileText("job-pid").empty(); }, milliseconds(5000),
                          milliseconds(5)));
    const std::string process = "/proc/" + std::to_string(std::stol(fileText("job-pid")));
    typeLine("kill %1");
    EXPECT_TRUE(
        waitUntil([&] { return !fs::exists(process); }, milliseconds(10000), milliseconds(5)))
        << "the job did not end";
    expectEndedInOrder();
}

} // namespace
} // namespace amort
