/*
 * Runs the lp port, the lpstat query and the choice of a port from a setting, mostly against shell
 * scripts written into a scratch folder in place of lp and lpstat. A script leaves files behind
 * (its arguments, its process group, the bytes it read), and the test reads these back to see what
 * the spooler was given. Bytes go in either through a PrinterChannel, where a refusal shows as a
 * fault, or straight into the port, where the returned status is checked. The settings, with the
 * script's path in them, are filled in before the port is built. Scripts that hang are paired with
 * short limits or with interruptions cued to arrive during the wait, and a clock check shows which
 * of the two ended it.
 */
#include "console/printer/PrinterChannel.h"
#include "console/printers/ChildProcess.h"
#include "console/printers/FilePrinterPort.h"
#include "console/printers/PrinterChoice.h"
#include "console/printers/SpoolerPrinterPort.h"
#include "numeric/Fault.h"
#include "support/printer_test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds jobWait{10000};
// 1 MiB, where a Linux pipe holds 64 KiB by default: a child that does not read leaves the port
// stalled or refused well before the last byte.
constexpr std::size_t moreThanAnyPipeHolds = 1 << 20;

// Whether every process of the group has ended (a killed one may take a moment to be reaped by
// the system once its parent is gone).
bool processGroupEnds(pid_t group) {
    // Signal 0 delivers nothing and just tells whether the target exists; the negative number
    // addresses the whole group. 500 looks 10 ms apart give it about 5 seconds.
    for (int look = 0; look < 500 && ::kill(-group, 0) == 0; ++look) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    return ::kill(-group, 0) == -1;
}

// A stand-in for lp: it keeps its arguments, its process group and the bytes of each job in the
// folder, numbered from 0. `before` runs first (a delay, an early exit).
class SpoolerPortTest : public testing::Test {
protected:
    // Writes the script and points the settings at it; a second call replaces the script in the
    // same folder. The run's number is the count of args- files found before its own is written,
    // so the first run is 0 and the next is 1. Since `before` comes ahead of that, a `before` that
    // exits leaves no args- file at all. The bytes are collected in part-N and renamed to job-N at
    // the end of input, so a job-N that exists is complete.
    void installSpooler(const std::string& before = "") {
        const fs::path script = folder_ / "lp";
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // written before anything can run it.
        std::ofstream(script) << "#!/bin/sh\n"
                              << before << "\n"
                              << "dir='" << folder_.path().string() << "'\n"
                              << "n=$(ls \"$dir\" | grep -c '^args-')\n"
                              << "printf '%s\\n' \"$@\" > \"$dir/args-$n\"\n"
                              << "read -r _ _ _ _ group _ < /proc/$$/stat\n"
                              << "echo \"$group\" > \"$dir/group-$n\"\n"
                              << "cat > \"$dir/part-$n\" && mv \"$dir/part-$n\" \"$dir/job-$n\"\n";
        // Without the execute permission the port could not start the script.
        fs::permissions(script, fs::perms::owner_all);
        settings_.program = script.string();
    }

    // The script may still be at work when the test asks, hence the wait. A time-out is recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string job(int number) const {
        const fs::path path = folder_ / ("job-" + std::to_string(number));
        EXPECT_TRUE(waitForFile(path, jobWait)) << path;
        return fileContents(path);
    }
    // Looks once, without waiting. The args- file is written before any input is read, so it also
    // shows a run whose job was not completed.
    bool jobStarted(int number) const {
        return fs::exists(folder_ / ("args-" + std::to_string(number)));
    }

    ScratchFolder folder_;
    SpoolerSettings settings_;
};

TEST_F(SpoolerPortTest, EachJobIsOneSpoolerRunWithTheBytesAsSent) {
    installSpooler();
    settings_.queue = "Office";
    SpoolerPrinterPort port(settings_);
    PrinterChannel printer(&port);
    printer.writeText(Text("\x1bO"));
    printer.endLine();
    printer.writeText(Text("AMOUNT OF LOAN  -> \f\xb3"));
    printer.finishJob();
    printer.writeText("second");
    printer.finishJob();
    // Nothing was sent since the last finish, so this one must not start a third run; the check
    // for job 2 below relies on it.
    printer.finishJob();

    // The escape code and the byte b3 arrive unchanged, and endLine has become a carriage return
    // and a line feed.
    EXPECT_EQ(job(0), "\x1bO\r\nAMOUNT OF LOAN  -> \f\xb3");
    EXPECT_EQ(job(1), "second");
    EXPECT_FALSE(jobStarted(2));
    // The script prints "$@" one argument to a line, which leaves out the program's own name; the
    // list therefore starts at -d.
    EXPECT_EQ(fileContents(folder_ / "args-0"),
              "-d\nOffice\n-t\namort\n-o\ndocument-format=text/plain\n");
}

TEST_F(SpoolerPortTest, ArgumentsOfAJob) {
    struct Case {
        std::string queue;
        bool raw;
        std::vector<std::string> arguments;
    };
    // With no queue the -d option is left out altogether, which leaves the destination to lp. Raw
    // changes just the last argument, and a queue with an instance after a slash is passed as one
    // name.
    const Case cases[] = {
        {"", false, {"lp", "-t", "amort", "-o", "document-format=text/plain"}},
        {"PDF", false, {"lp", "-d", "PDF", "-t", "amort", "-o", "document-format=text/plain"}},
        {"Laser/draft", true, {"lp", "-d", "Laser/draft", "-t", "amort", "-o", "raw"}},
    };
    for (const Case& c : cases) {
        SpoolerSettings settings;
        settings.queue = c.queue;
        settings.raw = c.raw;
        EXPECT_EQ(SpoolerPrinterPort(settings).jobArguments(), c.arguments) << c.queue;
    }
}

TEST_F(SpoolerPortTest, NothingSentStartsNoJob) {
    installSpooler();
    SpoolerPrinterPort port(settings_);
    // Finishing without a job counts as success, so a caller need not know whether anything was
    // printed.
    EXPECT_EQ(port.finishJob(), PortStatus::taken);
    EXPECT_FALSE(jobStarted(0));
}

TEST_F(SpoolerPortTest, AJobLeftOpenIsSubmittedWhenThePortGoesAway) {
    installSpooler();
    {
        SpoolerPrinterPort port(settings_);
        PrinterChannel(&port).writeText("unfinished");
    }
    EXPECT_EQ(job(0), "unfinished");
}

// What lp says is kept: its request id for each job it took, and its last words when it fails,
// their control codes made blanks.
TEST_F(SpoolerPortTest, LpsRequestIdIsAReceiptAndItsLastWordsTheReasonOfItsFault) {
    installSpooler("echo 'request id is Office-7 (1 file(s))'");
    SpoolerPrinterPort taken(settings_);
    PrinterChannel(&taken).writeText("a job");
    EXPECT_EQ(taken.finishJob(), PortStatus::taken);
    EXPECT_EQ(taken.receipts(), std::vector<std::string>{"request id is Office-7 (1 file(s))"});

    // The script reads its whole input first, so the write succeeds and the fault can come only
    // from the exit status. Of the two lines on standard error the last is kept, and its escape
    // code (033) becomes the blank before "[31m".
    installSpooler("cat > /dev/null; printf 'lp: busy\\nlp: scheduler\\033[31m not responding\\n' "
                   ">&2; exit 1");
    SpoolerPrinterPort refused(settings_);
    PrinterChannel printer(&refused);
    printer.writeText("a job");
    EXPECT_EQ(test::faultOf([&] { printer.finishJob(); }), FaultKind::deviceFault);
    EXPECT_EQ(refused.faultReason(),
              settings_.program + ": exited with status 1: lp: scheduler [31m not responding");
    EXPECT_TRUE(refused.receipts().empty());
}

TEST_F(SpoolerPortTest, TheBreakKeyAtTheTerminalDoesNotReachTheSpooler) {
    installSpooler();
    SpoolerPrinterPort port(settings_);
    PrinterChannel(&port).writeText("x");
    port.finishJob();
    ASSERT_TRUE(waitForFile(folder_ / "group-0", jobWait));
    // A terminal sends its interrupt to the foreground process group, so a spooler in another
    // group than the test's is not hit by it.
    EXPECT_NE(std::stol(fileContents(folder_ / "group-0")), static_cast<long>(::getpgrp()));
}

TEST_F(SpoolerPortTest, NoSpoolerInstalledIsUnavailableAtTheFirstByte) {
    settings_.program = (folder_ / "not-installed").string();
    SpoolerPrinterPort port(settings_);
    PrinterChannel printer(&port);
    // The fault comes from the write and not from finishJob, because the first byte of a job is
    // what starts the spooler.
    EXPECT_EQ(test::faultOf([&] { printer.writeText("A"); }), FaultKind::deviceUnavailable);
}

// A spooler that quits without reading: the program gets a broken pipe, never the signal that
// would end it, and the job is a device fault.
TEST_F(SpoolerPortTest, SpoolerThatQuitsIsDeviceFault) {
    installSpooler("exit 1");
    SpoolerPrinterPort port(settings_);
    // The first bytes may still fit in the pipe before the script has quit, so enough is sent to
    // be sure of meeting the broken pipe.
    EXPECT_EQ(sendUntilRefused(port, moreThanAnyPipeHolds).status, PortStatus::failed);
    // The failure stays with the job: its end reports it again instead of passing for a success.
    EXPECT_EQ(port.finishJob(), PortStatus::failed);
}

TEST_F(SpoolerPortTest, SpoolerThatFailsASmallJobIsDeviceFaultAtTheEndOfTheJob) {
    // The script takes all its input, so the write of a few bytes is accepted, and exit status 2
    // is the first sign of trouble.
    installSpooler("cat > /dev/null; exit 2");
    SpoolerPrinterPort port(settings_);
    PrinterChannel printer(&port);
    printer.writeText("short");
    EXPECT_EQ(test::faultOf([&] { printer.finishJob(); }), FaultKind::deviceFault);
}

// A job given up on is not printed later: lp (and the sleep it waits in, of its process group)
// is gone when the port reports the time-out, before it could read what waits in its pipe.
TEST_F(SpoolerPortTest, SpoolerThatTakesNoDataTimesOutAndItsJobIsCancelled) {
    // The pid is written before the sleep, so the test can find the process afterwards. The sleep
    // is a child of the shell and not a replacement for it, which puts two processes in the group
    // to be ended.
    installSpooler("echo $$ > '" + (folder_ / "pid").string() + "'; sleep 5");
    settings_.timeout = milliseconds(200);
    SpoolerPrinterPort port(settings_);
    const SentUntilRefused sent = sendUntilRefused(port, moreThanAnyPipeHolds);
    EXPECT_EQ(sent.status, PortStatus::timedOut);
    // The pipe took bytes until it was full, though the script read none of them.
    EXPECT_FALSE(sent.taken.empty());
    ASSERT_TRUE(waitForFile(folder_ / "pid", jobWait));
    const auto lp = static_cast<pid_t>(std::stol(fileContents(folder_ / "pid")));
    // Looked at once, with no grace: an ended child that its parent has not yet waited for still
    // answers signal 0, so the port must have collected lp before it returned. The sleep is not
    // the port's own child, so its group is given time below.
    EXPECT_EQ(::kill(lp, 0), -1) << "lp still runs";
    EXPECT_TRUE(processGroupEnds(lp)) << "lp's process group still runs";
    port.abandonJob();
    ASSERT_TRUE(port.cutPrintout().has_value());
    // The count is of bytes the port handed to the pipe, including those lp had not read when it
    // was ended.
    EXPECT_EQ(port.cutPrintout()->bytesTaken, sent.taken.size());
    // The script creates part-0 just after its sleep, so a missing file shows that it did not get
    // that far.
    EXPECT_FALSE(fs::exists(folder_ / "part-0"));
}

// A spooler that hangs: each one records its process group, so that the test can end them all
// afterwards (the port lets a job it gives up on finish by itself).
class HangingSpoolerTest : public SpoolerPortTest {
protected:
    // Each run appends its pid to one file, and exec turns the shell into the sleep under that
    // same pid, so the recorded number stays good for TearDown. `beforeHanging` decides whether
    // the job's input is read before the hang.
    void installHangingSpooler(const std::string& beforeHanging) {
        const fs::path script = folder_ / "lp";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "echo $$ >> '" << (folder_ / "pids").string() << "'\n"
                              << beforeHanging << "\nexec sleep 600\n";
        fs::permissions(script, fs::perms::owner_all);
        settings_.program = script.string();
    }
    // Without this the sleeps could outlast the tests by up to ten minutes. If no run wrote a pid,
    // the file cannot be opened and the loop does nothing.
    void TearDown() override {
        // Every lp the test started: each runs in a process group of its own.
        std::ifstream pids(folder_ / "pids");
        pid_t group = 0;
        while (pids >> group) {
            ::kill(-group, SIGKILL);
        }
    }
    static PortStatus fill(SpoolerPrinterPort& port) {
        return sendUntilRefused(port, moreThanAnyPipeHolds).status;
    }
};

TEST_F(HangingSpoolerTest, TheRunsEndAndTheBreakEndTheWaitForASpoolerThatTakesNoData) {
    installHangingSpooler("");
    for (const auto kind : {CuedInterruptions::Kind::end, CuedInterruptions::Kind::breakKey}) {
        // A fresh one for each round, declared before the port that holds a pointer to it, so that
        // it is destroyed after the port.
        CuedInterruptions interruptions;
        // With a limit of a day, an end within seconds can only be the work of the interruption.
        settings_.timeout = std::chrono::hours(24);
        settings_.interruptions = &interruptions;
        SpoolerPrinterPort port(settings_);
        interruptions.arriveAfter(milliseconds(100), kind);
        const auto started = std::chrono::steady_clock::now();
        if (kind == CuedInterruptions::Kind::end) {
            EXPECT_THROW(fill(port), EndRequested);
        } else {
            EXPECT_THROW(fill(port), BreakRequested);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

TEST_F(HangingSpoolerTest, ASpoolerThatDoesNotExitIsATimeOutOfItsOwnWait) {
    // The input is read to its end, so the sending succeeds and the hang falls in the wait for lp
    // to exit.
    installHangingSpooler("cat > /dev/null");
    settings_.timeout = std::chrono::hours(24);
    // The two limits are separate: the day above covers the sending, these 200 ms the exit. The
    // reason below gives them as 0.2 seconds, which shows the limit that was applied.
    settings_.exitWait = milliseconds(200);
    SpoolerPrinterPort port(settings_);
    PrinterChannel printer(&port);
    printer.writeText("all of it");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(test::faultOf([&] { printer.finishJob(); }), FaultKind::deviceTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(port.faultReason(), settings_.program + ": did not finish within 0.2 seconds");
}

TEST_F(HangingSpoolerTest, TheRunsEndEndsTheWaitForTheSpoolerToExit) {
    installHangingSpooler("cat > /dev/null");
    CuedInterruptions interruptions;
    settings_.interruptions = &interruptions;
    SpoolerPrinterPort port(settings_);
    // This byte starts the job; without it finishJob would have no spooler to wait for.
    ASSERT_EQ(port.send('x'), PortStatus::taken);
    interruptions.arriveAfter(milliseconds(100), CuedInterruptions::Kind::end);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(port.finishJob(), EndRequested);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// The run's end cuts a slow query (lpstat) short, and the query does not outlive it.
TEST(SpoolerQuery, TheRunsEndEndsTheQueryAndItsProcess) {
    ScratchFolder folder;
    const fs::path query = folder / "lpstat";
    std::ofstream(query) << "#!/bin/sh\necho $$ > '" << (folder / "pid").string()
                         << "'\nexec sleep 30\n";
    fs::permissions(query, fs::perms::owner_all);
    CuedInterruptions interruptions;
    // Cued before the call because the call blocks. The 200 ms give the script time to write its
    // pid, which is needed below.
    interruptions.arriveAfter(milliseconds(200), CuedInterruptions::Kind::end);
    const auto started = std::chrono::steady_clock::now();
    // The sleep of 30 seconds outlasts the query's own limit of 20, so an end within 5 seconds
    // comes from neither of them.
    EXPECT_THROW(readOutputOf({query.string()}, std::chrono::seconds(20), &interruptions),
                 EndRequested);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // No waiting here: the script has already been ended, so a pid file not there by now would not
    // come.
    ASSERT_TRUE(waitForFile(folder / "pid", milliseconds(0)));
    const auto pid = static_cast<pid_t>(std::stol(fileContents(folder / "pid")));
    EXPECT_EQ(::kill(pid, 0), -1) << "the query still runs";
}

TEST(SpoolerQueueNames, OnlyPlausibleNamesGoToTheSpooler) {
    const std::string plausible[] = {"PDF", "office-2", "Laser_3.1", "Laser/draft", "desk@host"};
    // A leading dash would be read by lp as an option. A slash is refused at the front yet
    // accepted inside a name, as in "Laser/draft". The string of 128 is one character over the
    // limit, and the 127 checked at the end is the longest taken.
    const std::string refused[] = {"",     "-oraw",   "-d",  "a b",  "a\tb",
                                   "x#y",  "q'",      "q\"", "/abs", "a?b",
                                   "a\\b", "del\x7f", "\n",  "nl\n", std::string(128, 'q')};
    for (const std::string& name : plausible) {
        EXPECT_TRUE(isPlausibleQueueName(name)) << name;
    }
    for (const std::string& name : refused) {
        EXPECT_FALSE(isPlausibleQueueName(name)) << name;
    }
    EXPECT_TRUE(isPlausibleQueueName(std::string(127, 'q')));
}

TEST(SpoolerSetting, RefusedOrUnknownQueueIsUnavailable) {
    // The first two fail as names; the third is a plausible name that the spooler is expected not
    // to know.
    for (const char* setting : {"lp:-oraw", "lp-raw:a b", "lp:no-such-queue-here"}) {
        const auto port = openPrinterPort(printingTo(setting));
        // A bad setting still gives a port, and the refusal comes when a byte is sent to it.
        ASSERT_NE(port, nullptr) << setting;
        EXPECT_EQ(port->send('A'), PortStatus::unavailable) << setting;
    }
}

// No lp or lpstat to be found is said as such, not as a destination the spooler lacks.
TEST(SpoolerSetting, NoSpoolerInstalledIsUnavailableWithThatReason) {
    ScratchFolder empty;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
    ASSERT_EQ(setenv("PATH", empty.path().c_str(), 1), 0);
    const auto port = openPrinterPort(printingTo("lp:"));
    EXPECT_EQ(port->send('A'), PortStatus::unavailable);
    // Put back after the send, so that the search for lp has run with the empty folder as the
    // whole PATH. The checks in between are EXPECT, which go on after a failure and so still reach
    // this line.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(port->faultReason(),
              "lp: the print spooler is not installed (no lp or lpstat on PATH)");
}

TEST(SpoolerSetting, UnsetIsTheSpoolerWithADefaultDestinationElseTheFileHere) {
    const auto port = openPrinterPort(printingUnset());
    // The outcome depends on the machine the test runs on, so it asks the same question and checks
    // the branch that applies.
    if (spoolerDefaultDestination()) {
        EXPECT_NE(dynamic_cast<SpoolerPrinterPort*>(port.get()), nullptr);
    } else {
        const auto* file = dynamic_cast<FilePrinterPort*>(port.get());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->path(), "./amort-printout.txt");
    }
}

// Runs a test with the current folder and the front of PATH moved to `folder`, and puts both back.
class MovedEnvironment {
public:
    // Both old values are read in the initializers, before the body changes either of them.
    explicit MovedEnvironment(const fs::path& folder)
        : folder_(fs::current_path()),
          path_(std::getenv("PATH") == nullptr ? "" : std::getenv("PATH")) {
        fs::current_path(folder);
        // At the front, a script named lpstat is found before the system's own, while the rest of
        // PATH still serves the commands that the script uses.
        setenv("PATH", (folder.string() + ":" + path_).c_str(), 1);
    }
    ~MovedEnvironment() {
        fs::current_path(folder_);
        setenv("PATH", path_.c_str(), 1);
    }
    // A copy would put the folder and PATH back a second time, perhaps in the middle of another
    // test.
    MovedEnvironment(const MovedEnvironment&) = delete;
    MovedEnvironment& operator=(const MovedEnvironment&) = delete;

private:
    fs::path folder_;
    std::string path_;
};

TEST(SpoolerSetting, PortOnFirstUseAsksTheSpoolerOnlyWhenTheFirstByteIsPrinted) {
    ScratchFolder folder;
    const fs::path asked = folder / "asked";
    const fs::path query = folder / "lpstat";
    // The script leaves a mark that it was asked, then fails, so there is no default destination
    // and the choice falls to the file.
    std::ofstream(query) << "#!/bin/sh\ntouch '" << asked.string() << "'\nexit 1\n";
    fs::permissions(query, fs::perms::owner_all);
    const MovedEnvironment moved(folder.path());

    const auto port = openPrinterPortOnFirstUse(printingUnset());
    // Finishing with nothing printed must not bring about the choice of a port, so the mark is
    // still absent after it.
    EXPECT_EQ(port->finishJob(), PortStatus::taken);
    EXPECT_FALSE(fs::exists(asked));
    EXPECT_EQ(port->send('A'), PortStatus::taken);
    EXPECT_TRUE(fs::exists(asked));
    EXPECT_EQ(fileContents(folder / "amort-printout.txt"), "A");
}

TEST(SpoolerSetting, PortOnFirstUseKeepsItsSettingsAndHasNoneAsUnavailable) {
    ScratchFolder folder;
    std::string setting = (folder / "out.txt").string();
    const auto port = openPrinterPortOnFirstUse(printingTo(setting));
    // Changed after the port was made but before its first use: the byte must still go to out.txt,
    // so the port cannot rely on the caller's string.
    setting = (folder / "elsewhere.txt").string();
    EXPECT_EQ(port->send('B'), PortStatus::taken);
    // Read while the port is open and its job unfinished, so the byte must reach the file without
    // waiting for finishJob.
    EXPECT_EQ(fileContents(folder / "out.txt"), "B");

    const auto none = openPrinterPortOnFirstUse(printingTo("none"));
    PrinterChannel printer(none.get());
    EXPECT_EQ(test::faultOf([&] { printer.endLine(); }), FaultKind::deviceUnavailable);
}

TEST(SpoolerSetting, TimeoutInSecondsFromATenthToADayElseTheDefaultWithTheReason) {
    struct Case {
        const char* setting;
        long long milliseconds;
        const char* refusal; // the start of it; empty when taken
    };
    // Both ends of the range are taken: 0.1 gives 100 ms and 86400 gives 86400000. "1e9" is read
    // as a number and refused for its size, while "5s" is refused for what follows the number.
    // Unset gives the default silently; an empty text gives it with a refusal.
    const Case cases[] = {
        {nullptr, 30000, ""},
        {"5", 5000, ""},
        {"0.25", 250, ""},
        {"0.1", 100, ""},
        {"86400", 86400000, ""},
        {"0.0001", 30000, "AMORT_PRINTER_TIMEOUT=0.0001 is outside 0.1 to 86400 seconds"},
        {"86401", 30000, "AMORT_PRINTER_TIMEOUT=86401 is outside"},
        {"0", 30000, "AMORT_PRINTER_TIMEOUT=0 is outside"},
        {"-3", 30000, "AMORT_PRINTER_TIMEOUT=-3 is outside"},
        {"1e9", 30000, "AMORT_PRINTER_TIMEOUT=1e9 is outside"},
        {"abc", 30000, "AMORT_PRINTER_TIMEOUT=abc is not a number of seconds"},
        {"5s", 30000, "AMORT_PRINTER_TIMEOUT=5s is not a number"},
        {"", 30000, "AMORT_PRINTER_TIMEOUT= is not a number"},
        {"nan", 30000, "AMORT_PRINTER_TIMEOUT=nan is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
        const PrinterTimeout timeout = readPrinterTimeout(c.setting);
        EXPECT_EQ(timeout.length.count(), c.milliseconds);
        EXPECT_TRUE(timeout.refusal.starts_with(c.refusal)) << timeout.refusal;
        // Every text starts with the empty string, so the check above cannot fail for a setting
        // that should be taken; this one catches an unexpected refusal.
        EXPECT_EQ(timeout.refusal.empty(), std::string(c.refusal).empty()) << timeout.refusal;
        if (!timeout.refusal.empty()) {
            EXPECT_TRUE(timeout.refusal.ends_with(": 30 seconds were used")) << timeout.refusal;
        }
    }
}

} // namespace
} // namespace amort
