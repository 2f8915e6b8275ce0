// The real terminal back end in a real terminal: the driver program runs inside tmux (a private
// server per test), and what it shows is read back with capture-pane and checked cell by cell.
#include "console/screen/Cp437.h"
#include "support/tmux_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace amort {
namespace {

// One cell of the pane as capture-pane -e shows it, with the colours turned back into PC colour
// numbers (the bright foregrounds as bold or as the bright colours, whichever the terminal used).
struct PaneCell {
    std::string glyph;
    int foreground = 7;
    int background = 0;
    bool blink = false;
};

constexpr std::array<int, 8> terminalToPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Sgr {
    int foreground = -1; // terminal colour, -1 the default
    int background = -1;
    bool bold = false;
    bool blink = false;

    void apply(const std::vector<int>& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            if (code == 0) {
                *this = Sgr{};
            } else if (code == 1) {
                bold = true;
            } else if (code == 5) {
                blink = true;
            } else if (code == 22) {
                bold = false;
            } else if (code == 25) {
                blink = false;
            } else if (code >= 30 && code <= 37) {
                foreground = code - 30;
            } else if (code >= 90 && code <= 97) {
                foreground = code - 90 + 8;
            } else if (code == 39) {
                foreground = -1;
            } else if (code >= 40 && code <= 47) {
                background = code - 40;
            } else if (code >= 100 && code <= 107) {
                background = code - 100 + 8;
            } else if (code == 49) {
                background = -1;
            } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
                (code == 38 ? foreground : background) = codes[i + 2];
                i += 2;
            }
        }
    }

    PaneCell cell(std::string glyph) const {
        const int fg = foreground < 0 ? 7 : foreground;
        const int bg = background < 0 ? 0 : background;
        const int bright = (bold || fg >= 8) ? 8 : 0;
        return {std::move(glyph), terminalToPc[fg % 8] + bright, terminalToPc[bg % 8], blink};
    }
};

std::vector<int> sgrCodes(const std::string& parameters) {
    std::vector<int> codes{0};
    for (char c : parameters) {
        if (c == ';') {
            codes.push_back(0);
        } else {
            codes.back() = codes.back() * 10 + (c - '0');
        }
    }
    return codes;
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xf0) {
        return 4;
    }
    if (lead >= 0xe0) {
        return 3;
    }
    return lead >= 0xc0 ? 2 : 1;
}

using PaneGrid = std::vector<std::vector<PaneCell>>;

PaneGrid parseCapture(const std::string& capture) {
    PaneGrid grid(1);
    Sgr sgr;
    for (std::size_t i = 0; i < capture.size();) {
        if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find('m', i);
            sgr.apply(sgrCodes(capture.substr(i + 2, end - i - 2)));
            i = end + 1;
        } else if (capture[i] == '\n') {
            grid.emplace_back();
            ++i;
        } else {
            const std::size_t length = utf8Length(static_cast<unsigned char>(capture[i]));
            grid.back().push_back(sgr.cell(capture.substr(i, length)));
            i += length;
        }
    }
    return grid;
}

std::string glyphs(const std::string& codes) {
    return cp437ToUtf8(codes);
}

class RealTerminal : public ::testing::Test {
protected:
    const std::string firstSocket_ =
        std::string("curses-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::optional<TmuxServer> server_{std::in_place, firstSocket_};

    void SetUp() override {
        if (!tmuxInstalled()) {
            GTEST_SKIP() << whyNoTmux();
        }
    }

    // The next start on a server of its own: one just killed may still be going away.
    void useFreshServer(const std::string& suffix) { server_.emplace(firstSocket_ + "-" + suffix); }

    CommandResult onPane(const std::string& command,
                         const std::vector<std::string>& arguments = {}) {
        return server_->onPane(command, arguments);
    }

    // Starts the driver in `mode` under sh, which reports its exit status when it ends; the pane
    // stays after that so that what was left on the terminal can be read.
    // Without `locale` the driver runs with no locale set at all, as in a bare container.
    void start(const std::string& mode, int columns, int rows,
               const std::string& term = "tmux-256color", const std::string& locale = "C.UTF-8") {
        const std::string script = "trap : INT; '" + std::string(AMORT_PROGRAM_TERMINAL_DRIVER) +
                                   "' " + mode + "; echo status=$?";
        std::vector<std::string> command = {"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"};
        if (!locale.empty()) {
            command.push_back("LANG=" + locale);
        }
        command.insert(command.end(), {"TERM=" + term, "sh", "-c", script});
        startPane(columns, rows, command);
        ASSERT_TRUE(waitFor([&] { return plainPane().find("KEYS:") != std::string::npos; }))
            << plainPane();
    }

    void startPane(int columns, int rows, const std::vector<std::string>& command) {
        const auto started =
            server_->start({.columns = columns,
                            .rows = rows,
                            .command = command,
                            .alongside = {"set-option", "-g", "remain-on-exit", "on"}});
        ASSERT_EQ(started.status, 0) << started.errors;
    }

    std::string plainPane() { return server_->pane(); }
    // The pane with everything scrolled off its top as well.
    std::string wholePane() { return server_->capture({"-S", "-"}); }
    PaneGrid colouredPane() { return parseCapture(server_->capture({"-e", "-N"})); }
    std::string paneValue(const std::string& format) {
        std::string value = server_->format(format);
        while (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        return value;
    }
    void sendKeys(const std::vector<std::string>& keys) { server_->sendKeys(keys); }
    std::string paneRow(int row) { // 0-based
        const std::vector<std::string> rows = server_->rows();
        const auto index = static_cast<std::size_t>(row);
        return index < rows.size() ? rows[index] : "";
    }

    static bool waitFor(const std::function<bool()>& condition) {
        return waitUntil(condition, std::chrono::seconds(10), std::chrono::milliseconds(20));
    }

    // The driver is the only child of the pane's shell.
    pid_t driverPid() {
        const std::string shell = paneValue("#{pane_pid}");
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = 0;
        children >> pid;
        return pid;
    }

    bool paneDead() { return paneValue("#{pane_dead}") == "1"; }
};

// Where the driver's known screen is: the box on rows 2 to 4 from column 5, the control-code
// glyphs on row 6, "red" and " blink" on row 7, "KEYS:" on row 8 with the cursor after it.
void expectKnownScreen(const PaneGrid& pane, int top, int left) {
    auto at = [&](int row, int column) -> const PaneCell& {
        return pane.at(top + row - 1).at(left + column - 1);
    };
    const std::string boxTop = glyphs("\xc9" + std::string(18, '\xcd') + "\xbb");
    std::string shownTop;
    for (int column = 5; column <= 24; ++column) {
        shownTop += at(2, column).glyph;
    }
    EXPECT_EQ(shownTop, boxTop);
    EXPECT_EQ(at(3, 5).glyph, glyphs("\xba"));
    EXPECT_EQ(at(4, 5).glyph, glyphs("\xc8"));
    EXPECT_EQ(at(4, 24).glyph, glyphs("\xbc"));
    EXPECT_EQ(at(6, 5).glyph, glyphs("\x01"));
    EXPECT_EQ(at(6, 7).glyph, glyphs("\x03"));
    // Yellow on blue, light red, blinking white.
    EXPECT_EQ(at(2, 5).foreground, 14);
    EXPECT_EQ(at(2, 5).background, 1);
    EXPECT_EQ(at(20, 40).background, 1); // cleared in blue
    EXPECT_EQ(at(7, 5).glyph, "r");
    EXPECT_EQ(at(7, 5).foreground, 12);
    EXPECT_FALSE(at(7, 5).blink);
    EXPECT_EQ(at(7, 9).glyph, "b");
    EXPECT_EQ(at(7, 9).foreground, 15);
    EXPECT_TRUE(at(7, 9).blink);
}

// With 256 colours the bright foregrounds are colours of their own; with 8 (screen) they are bold.
TEST_F(RealTerminal, DrawsTheScreenWithGlyphsColoursAndCursorAt80x25) {
    for (const std::string term : {"tmux-256color", "screen"}) {
        SCOPED_TRACE(term);
        useFreshServer(term);
        start("keys", 80, 25, term);
        const PaneGrid pane = colouredPane();
        expectKnownScreen(pane, 0, 0);
        EXPECT_EQ(pane.at(24).at(79).background, 1); // the terminal's last cell is drawn too
        // After "KEYS:" on row 8: pane column 5, row 7 (0-based), cursor shown.
        EXPECT_EQ(paneValue("#{cursor_x},#{cursor_y},#{cursor_flag}"), "5,7,1");
    }
}

TEST_F(RealTerminal, CentresTheScreenWithTheBorderColourAroundItAt100x30) {
    start("keys", 100, 30, "tmux-256color", "");
    const PaneGrid pane = colouredPane();
    expectKnownScreen(pane, 2, 10);
    for (const auto& [row, column] : {std::pair{0, 0}, {1, 50}, {15, 5}, {15, 95}, {29, 99}}) {
        EXPECT_EQ(pane.at(row).at(column).background, 4) << row << "," << column;
    }
    EXPECT_EQ(pane.at(2).at(10).background, 1);
    EXPECT_EQ(paneValue("#{cursor_x},#{cursor_y}"), "15,9");
}

TEST_F(RealTerminal, KeysArriveAsPcCodes) {
    start("keys", 80, 25);
    sendKeys({"Escape"}); // alone: told from a sequence by the pause after it
    ASSERT_TRUE(waitFor([&] { return paneRow(7) == "KEYS: 27"; })) << paneRow(7);
    // Ctrl-S, Ctrl-Q and Ctrl-\ are keys too, not flow control or a quit signal.
    sendKeys({"Up", "F1", "Enter", "a", "b", "Left", "C-Left", "F12", "End", "BSpace", "DC", "C-s",
              "C-q", "C-\\"});
    const std::string expected =
        "KEYS: 27 0:72 0:59 13 97 98 0:75 0:115 0:134 0:79 8 0:83 19 17 28";
    EXPECT_TRUE(waitFor([&] { return paneRow(7) == expected; })) << paneRow(7);
}

// Broken UTF-8, unknown sequences and a flood of keys must neither stop nor kill the program.
TEST_F(RealTerminal, GarbageAndFloodsOfKeysAreSurvived) {
    start("keys", 80, 25);
    sendKeys({"-H", "ff", "fe", "c3", "28", "1b", "5b", "3f", "31", "7e", "80"});
    server_->type(std::string(3000, 'x'));
    sendKeys({"z"});
    ASSERT_TRUE(waitFor([&] {
        const std::string pane = plainPane();
        return pane.find(" 122") != std::string::npos;
    })) << plainPane();
    EXPECT_FALSE(paneDead());
    // Only the 'x's and the 'z' came through, "(" being the one readable byte of the garbage.
    const std::string pane = plainPane();
    EXPECT_EQ(pane.find("0:"), std::string::npos) << pane;
    sendKeys({"C-c"});
    ASSERT_TRUE(waitFor([&] { return paneDead(); }));
    EXPECT_NE(wholePane().find("status=130"), std::string::npos);
}

TEST_F(RealTerminal, CtrlCEndsWithTheBreakReportLeftReadableAndStatus130) {
    start("keys", 80, 25);
    sendKeys({"C-c"});
    ASSERT_TRUE(waitFor([&] { return paneDead(); }));
    const std::string after = wholePane();
    EXPECT_NE(after.find("*Break*"), std::string::npos) << after;
    EXPECT_NE(after.find("status=130"), std::string::npos) << after;
    EXPECT_NE(after.find(glyphs("\xc9\xcd\xcd")), std::string::npos) << after;
}

TEST_F(RealTerminal, SigtermAndSighupEndInOrderAndLeaveACleanTerminal) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        useFreshServer(std::to_string(signal));
        start("keys", 80, 25);
        const pid_t driver = driverPid();
        ASSERT_GT(driver, 0);
        kill(driver, signal);
        ASSERT_TRUE(waitFor([&] { return paneDead(); }));
        const std::string after = wholePane();
        EXPECT_NE(after.find("status=0"), std::string::npos) << after;
        EXPECT_EQ(after.find(glyphs("\xc9")), std::string::npos) << after;
        EXPECT_EQ(after.find("KEYS:"), std::string::npos) << after;
    }
}

// Ctrl-Z needs a shell with job control to stop the program and bring it back.
TEST_F(RealTerminal, CtrlZSuspendsAndTheScreenComesBackRedrawnOnFg) {
    startPane(80, 25, {"env", "LANG=C.UTF-8", "PS1=$ ", "bash", "--norc", "--noprofile", "-i"});
    sendKeys({"'" + std::string(AMORT_PROGRAM_TERMINAL_DRIVER) + "' keys", "Enter"});
    ASSERT_TRUE(waitFor([&] { return paneRow(7) == "KEYS:"; })) << plainPane();
    sendKeys({"C-z"});
    ASSERT_TRUE(waitFor([&] { return plainPane().find("Stopped") != std::string::npos; }))
        << plainPane();
    EXPECT_EQ(plainPane().find("KEYS:"), std::string::npos);
    sendKeys({"fg", "Enter"});
    ASSERT_TRUE(waitFor([&] { return paneRow(7) == "KEYS:"; })) << plainPane();
    expectKnownScreen(colouredPane(), 0, 0);
    sendKeys({"a"});
    EXPECT_TRUE(waitFor([&] { return paneRow(7) == "KEYS: 97"; })) << plainPane();
}

// An exception nobody catches ends the process without unwinding: the terminal must still be
// back in its normal modes (line editing, echo) and off the full-screen screen.
TEST_F(RealTerminal, UncaughtExceptionStillGivesTheTerminalBack) {
    const std::string script = "'" + std::string(AMORT_PROGRAM_TERMINAL_DRIVER) +
                               "' throw; echo status=$?; stty -a | grep -o -- '-*icanon'";
    startPane(80, 25, {"env", "LANG=C.UTF-8", "sh", "-c", script});
    ASSERT_TRUE(waitFor([&] { return paneDead(); }));
    const std::string after = wholePane();
    EXPECT_NE(after.find("status=134"), std::string::npos) << after; // aborted
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
    EXPECT_EQ(paneValue("#{alternate_on}"), "0");
}

TEST_F(RealTerminal, TooSmallATerminalAsksToBeEnlargedUntilResized) {
    start("keys", 80, 25);
    onPane("resize-window", {"-x", "60", "-y", "20"});
    ASSERT_TRUE(waitFor([&] { return plainPane().find("Please enlarge") != std::string::npos; }))
        << plainPane();
    // Broken between words, not inside one.
    EXPECT_EQ(paneRow(0), "Please enlarge this terminal to at least 80 columns and 24");
    EXPECT_EQ(paneRow(1), "rows.");
    // A key typed while the screen cannot be seen is dropped, not acted on unseen; once the
    // screen is back, keys count again.
    sendKeys({"a"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    onPane("resize-window", {"-x", "80", "-y", "24"});
    ASSERT_TRUE(waitFor([&] { return plainPane().find("Please enlarge") == std::string::npos; }))
        << plainPane();
    sendKeys({"b"});
    ASSERT_TRUE(waitFor([&] { return paneRow(7) == "KEYS: 98"; })) << plainPane();
    expectKnownScreen(colouredPane(), 0, 0);
}

// Where there is no tone generator, each tone rings the terminal's bell once.
TEST_F(RealTerminal, EachToneRingsTheBellOnce) {
    start("keys", 80, 25);
    char name[] = "/tmp/amort-bell-XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    onPane("pipe-pane", {"-o", std::string("cat > ") + name});
    sendKeys({"b", "b"});
    ASSERT_TRUE(waitFor([&] { return paneRow(7) == "KEYS: 98 98"; })) << paneRow(7);
    onPane("pipe-pane");
    std::string written(static_cast<std::size_t>(lseek(file, 0, SEEK_END)), '\0');
    ASSERT_EQ(pread(file, written.data(), written.size(), 0), static_cast<ssize_t>(written.size()));
    close(file);
    unlink(name);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), 2);
}

// A waiting program writes nothing: every byte the driver sends while it polls is counted.
TEST_F(RealTerminal, WritesNothingWhileWaitingForKeys) {
    for (const std::string mode : {"poll", "line"}) {
        useFreshServer(mode);
        start(mode, 80, 25);
        char name[] = "/tmp/amort-idle-XXXXXX";
        const int file = mkstemp(name);
        ASSERT_GE(file, 0);
        onPane("pipe-pane", {"-o", std::string("cat > ") + name});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        onPane("pipe-pane");
        EXPECT_EQ(lseek(file, 0, SEEK_END), 0) << mode;
        close(file);
        unlink(name);
    }
}

} // namespace
} // namespace amort
