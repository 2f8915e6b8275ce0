// The real program in a real terminal, as a new user meets it: the answers typed key by key,
// every page of a 30-year schedule paged through, and the terminal it leaves behind.
#include "support/program_tmux_session.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace amort {
namespace {

// These texts are searched for in the terminal's pane, so they must match what the program shows
// character for character.
constexpr const char* displayQuestion = "Are you using a color monitor ? (Y/N)";
constexpr const char* keyPrompt = "<ANY KEY> TO CONTINUE <ESC> TO QUIT";
constexpr const char* anotherLoanQuestion = "DO YOU WANT ANOTHER LOAN ? (Y/N)";
// 30 years of 12 payments, the term typed in enterTheLoan. At twelve rows a page that makes 30
// pages.
constexpr int payments = 360;
constexpr int rowsPerPage = 12;

// The leading line break ties the number to the start of a row, so that digits inside an amount do
// not match: 12 becomes a line break, two blanks, "12" and three blanks. The pattern therefore
// cannot match on the very first row of the pane.
std::string rowNumber(int number) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "\n%4d   ", number);
    return text.data();
}

class AmortInTmux : public testing::Test {
protected:
    void SetUp() override {
        if (!tmuxInstalled()) {
            // The skip also returns from SetUp, so the paths below are neither set nor checked
            // without tmux.
            GTEST_SKIP() << whyNoTmux();
        }
        amort_ = AMORT_PROGRAM_AMORT;
        schedule_ = AMORT_PROGRAM_AMORT_SCHEDULE;
        ASSERT_TRUE(std::filesystem::exists(amort_)) << amort_;
    }

    // Start-up, title and the loan entry of 100000 at .10 for 30 years from January of this
    // year, as typed at the prompts.
    static void enterTheLoan(const TmuxSession& session, const std::string& printerAnswer,
                             const std::string& rate = ".10") {
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // to its own next check.
        ASSERT_TRUE(session.waitFor(displayQuestion));
        session.answer("Y");
        ASSERT_TRUE(session.waitFor("PRESS <ANY KEY> TO CONTINUE"));
        session.press("Space");
        // The entries stand in the order in which the program asks. The pointers from c_str stay
        // valid because both strings outlive the loop.
        const std::array<std::pair<const char*, const char*>, 6> answers = {{
            {"ENTER AMOUNT OF LOAN ->", "100000"},
            {"ENTER ANNUAL INTEREST RATE ->", rate.c_str()},
            {"ENTER TERM IN YEARS ->", "30"},
            {"MONTH OF FIRST PAYMENT ->", "1"},
            {"....OTHERWISE ENTER ALL 4 DIGITS OF YEAR", ""},
            {"TRANSFER TO PRINTER (Y/N)", printerAnswer.c_str()},
        }};
        // Each prompt is awaited before its answer is typed, so an answer cannot reach an earlier
        // question. The pane is added to the message to show where the program stopped.
        for (const auto& [prompt, answer] : answers) {
            ASSERT_TRUE(session.waitFor(prompt)) << prompt << "\n" << session.pane();
            session.answer(answer);
        }
    }

    // Expects a session that is at, or on its way to, the question for another loan, and ends the
    // program by answering it.
    static void leaveCleanly(const TmuxSession& session) {
        ASSERT_TRUE(session.waitFor(anotherLoanQuestion)) << session.pane();
        session.answer("N");
        const std::optional<int> status = session.waitForExit();
        ASSERT_TRUE(status.has_value()) << session.pane();
        EXPECT_EQ(*status, 0);
        // Back on the normal screen, cursor shown, nothing left of the program.
        EXPECT_EQ(session.format("#{alternate_on} #{cursor_flag}"), "0 1\n");
        for (const std::string& row : session.rows()) {
            // The row with the exit marker is the one row that may hold text after the program has
            // ended.
            if (row.find(TmuxSession::exitMarker) == std::string::npos) {
                EXPECT_EQ(row, "") << session.pane();
            }
        }
    }

    std::string amort_;
    std::string schedule_;
};

TEST_F(AmortInTmux, ANewUserPagesThroughAThirtyYearLoan) {
    TmuxSession session(amort_, {"AMORT_PRINTER=none"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(displayQuestion));
    // The start-up time is only recorded and printed; no limit is set on it.
    const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
        TmuxSession::Clock::now() - session.startTime());
    RecordProperty("display_question_ms", static_cast<int>(shownAfter.count()));
    std::printf("[ measured ] start to the display question: %lld ms\n",
                static_cast<long long>(shownAfter.count()));

    // The display question has not been answered yet and is still on the pane, so the wait for it
    // inside enterTheLoan succeeds again.
    enterTheLoan(session, "N");
    // last is the number of the final payment on each page: 12, 24 and so on up to 360.
    for (int last = rowsPerPage; last <= payments; last += rowsPerPage) {
        ASSERT_TRUE(session.waitFor(rowNumber(last))) << "page ending at " << last << "\n"
                                                      << session.pane();
        const std::vector<std::string> rows = session.rows();
        ASSERT_GE(rows.size(), 19U);
        EXPECT_EQ(rows[0].substr(0, 19), "AMOUNT OF LOAN  -> ");
        // The rows count from 0, so rows[5] is screen row 6, the first payment of the page. For
        // the page ending at 24 that is 13, and substr drops the line break in front of it.
        EXPECT_EQ(rows[5].substr(0, 4), rowNumber(last - rowsPerPage + 1).substr(1, 4));
        EXPECT_EQ(rows[18].substr(0, 16), "TOT.THIS PERIOD ");
        // No key is pressed after the last page: the listing does not pause there, and the key
        // would go to the question for another loan.
        if (last < payments) {
            ASSERT_TRUE(session.waitFor(keyPrompt));
            session.press("Space");
        }
    }
    const std::vector<std::string> rows = session.rows();
    EXPECT_EQ(rows[16].substr(51, 9), "     0.00") << "the last row pays the loan off";
    leaveCleanly(session);
}

// A rate of 0 gets through all the prompts and fails only in the calculation. The message must
// still be on the pane after the exit with status 1.
TEST_F(AmortInTmux, AFatalErrorStaysReadableAfterTheProgramHasEnded) {
    TmuxSession session(amort_, {"AMORT_PRINTER=none"});
    ASSERT_TRUE(session.started());
    enterTheLoan(session, "N", "0");
    const std::optional<int> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << session.pane();
    EXPECT_EQ(*status, 1);
    EXPECT_NE(session.pane().find("Division by zero in line 510"), std::string::npos)
        << session.pane();
}

TEST_F(AmortInTmux, PrintingToAFileSendsTheBytesOfThePrinterFormat) {
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::filesystem::path printout =
        std::filesystem::temp_directory_path() /
        ("amort-e2e-printout-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(printout);
    {
        // The inner block ends the session before the printout is read.
        TmuxSession session(amort_, {"AMORT_PRINTER=" + printout.string()});
        ASSERT_TRUE(session.started());
        enterTheLoan(session, "Y");
        leaveCleanly(session);
    }
    std::ifstream file(printout, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(file)), {});
    std::filesystem::remove(printout);

    // The schedule program gets the loan that was typed at the prompts, so its printer format is
    // the reference for the file.
    const CommandResult expected =
        runCommand({schedule_, "--format", "printer", "100000", ".10", "30", "1"});
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(printed.size(), expected.output.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch to one sentence instead of two whole listings.
    EXPECT_TRUE(printed == expected.output) << "the printout differs from the printer format";
    EXPECT_EQ(printed.substr(0, 6), "\x1bO\r\n\r\n");
}

// The PDF printer as a user meets it: an existing PDF of that name is kept, and the run takes the
// next free name. A run killed (SIGKILL) after its first printed loan leaves no document in part
// under any name, only its temporary file, which the next run into the folder removes; that run,
// ended by SIGTERM in the entry of its second loan, leaves its loan's complete PDF.
TEST_F(AmortInTmux, APdfPrintoutKeepsAnExistingFileAndIsWholeOrNotThere) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("amort-e2e-pdf-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "loans.pdf") << "not ours";
    // The names are sorted because a directory iterator gives them in no particular order, and the
    // checks below rely on positions.
    const auto filesInFolder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // The order matters: the killed run has to come first, as its temporary file is what the
    // second run must remove.
    for (const int signal : {SIGKILL, SIGTERM}) {
        TmuxSession session(amort_, {"AMORT_PRINTER=pdf:" + (folder / "loans.pdf").string()});
        ASSERT_TRUE(session.started());
        enterTheLoan(session, "Y");
        ASSERT_TRUE(session.waitFor(anotherLoanQuestion)) << session.pane();
        session.answer("Y");
        // Once the amount is asked for again, the first loan is printed and the second not yet
        // entered. That is the moment at which the signal has to arrive.
        ASSERT_TRUE(session.waitFor("ENTER AMOUNT OF LOAN ->"));
        const pid_t program = session.programPid();
        ASSERT_GT(program, 0);
        ASSERT_EQ(kill(program, signal), 0);
        ASSERT_TRUE(session.waitForExit().has_value()) << session.pane();
        if (signal == SIGKILL) {
            const std::vector<std::string> left = filesInFolder();
            ASSERT_EQ(left.size(), 2U);
            // A dot sorts before a letter, so the temporary file is first and loans.pdf second.
            EXPECT_TRUE(left[0].starts_with(".loans.pdf.") && left[0].ends_with(".tmp")) << left[0];
        } else {
            EXPECT_EQ(session.errors(),
                      "amort: printed to " + (folder / "loans-2.pdf").string() + "\n");
        }
    }
    std::ifstream kept(folder / "loans.pdf");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "not ours");
    const CommandResult info = runCommand({"pdfinfo", (folder / "loans-2.pdf").string()});
    EXPECT_EQ(info.status, 0) << info.errors;
    // At 54 rows a page, 360 payments fill six pages with 324 rows and leave 36 for a seventh.
    EXPECT_NE(info.output.find("Pages:           7\n"), std::string::npos) << info.output;
    // A hyphen sorts before a dot, which puts loans-2.pdf ahead of loans.pdf.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"loans-2.pdf", "loans.pdf"}))
        << "the killed run's temporary file is left";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace amort
