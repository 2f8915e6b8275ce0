/*
 * Runs the whole program against a scripted terminal and an in-memory printer port, then checks
 * what it left behind. A test queues its keys first, because runProgram returns only when the run
 * is over. The key numbers handed back while queuing later pick out the screen as it stood when
 * that key was taken, while the last screen, the tones, the port's bytes and the exit status
 * describe the end. The tests cover finished and abandoned schedules, faults, breaks and printing.
 */
#include "console/RunEnd.h"
#include "numeric/Fault.h"
#include "run/Program.h"
#include "run/StartUp.h"
#include "support/case_names.h"
#include "support/keys.h"
#include "support/run_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace amort {
namespace {

constexpr int endToneHertz = 2500;
constexpr int orderlyStatus = 0;
constexpr int fatalStatus = 1;
// 130 follows the shell convention of 128 plus the signal number, 2 for an interrupt.
constexpr int breakStatus = 130;
const ColourScheme& colours = colourMonitorColours;

class ProgramRunTest : public testing::Test {
protected:
    SnapshotTerminal terminal;
    MemoryPrinterPort port;
    // Members are built in declaration order, so the script must stay below the terminal it is
    // built on.
    RunScript script{terminal};

    // A fixed date keeps the year question's hint, and with it the entry screens, independent of
    // the day the tests run.
    void SetUp() override { terminal.setToday({1986, 4, 7}); }
    int run() { return runProgram(terminal, &port); }
    // A key number the run never reached makes at() throw, which fails the test instead of reading
    // a wrong screen.
    const TextScreen& atKey(int key) const { return terminal.screensAtKeys.at(key); }
    const TextScreen& last() const { return terminal.screen(); }
    // Counts by pitch alone, so tones of another frequency don't disturb the result. A schedule
    // that reaches its end adds three.
    int endTones() const {
        int count = 0;
        for (const ToneRecord& tone : terminal.tones()) {
            count += tone.hertz == endToneHertz ? 1 : 0;
        }
        return count;
    }
    // Whether the screen shows the loan entry as it begins: cleared, the first prompt on row 2.
    static bool freshLoanEntry(const TextScreen& screen) {
        // Trimming keeps leading blanks, so this comparison also pins the prompt to column 1.
        if (trimmed(screen, 2) != "ENTER AMOUNT OF LOAN ->") {
            return false;
        }
        for (int row = 3; row <= TextScreen::rows; ++row) {
            if (!trimmed(screen, row).empty()) {
                return false;
            }
        }
        return trimmed(screen, 1).empty();
    }
};

constexpr const char* anotherLoanQuestion = "DO YOU WANT ANOTHER LOAN ? (Y/N)";
constexpr const char* keyPrompt = "<ANY KEY> TO CONTINUE <ESC> TO QUIT";

TEST_F(ProgramRunTest, AnyKeyAtTheTitleLeadsStraightToTheLoanEntry) {
    script.answer("Y");
    script.press(keys::esc);
    // The number returned belongs to the Enter key, and four digits come before it. Y, Enter and
    // Esc are keys 0 to 2, so Enter here is key 7 and 7 - 4 = 3 is the first digit, when nothing
    // has been typed yet.
    const int firstAmountKey = script.answer("1000") - 4;
    script.answer(".12");
    script.answer("1");
    script.answer("1");
    script.answer("");
    // This N declines the printer, and the next one declines another loan.
    script.answer("N");
    script.answer("N");
    EXPECT_EQ(run(), orderlyStatus);
    EXPECT_TRUE(freshLoanEntry(atKey(firstAmountKey)));
}

TEST_F(ProgramRunTest, ACompletedScheduleEndsWithTheAnotherLoanQuestionInYellow) {
    script.start();
    script.loan("1000", ".12", "1");
    const int answerKey = script.answer("N");
    EXPECT_EQ(run(), orderlyStatus);

    const TextScreen& asked = atKey(answerKey);
    // The screen is caught at the Enter key, so the typed N is already on it. 32 characters of
    // question, a blank and the letter make 34, which fill columns 20 to 53.
    EXPECT_EQ(textAt(asked, 23, 20, 34), std::string(anotherLoanQuestion) + " N");
    EXPECT_TRUE(paintedIn(asked, 23, 20, 53, attribute(colours.yellow, colours.blue)));
    EXPECT_EQ(textAt(asked, 17, 1, 4), "  12");
    EXPECT_EQ(endTones(), 3);
}

struct AnotherLoanCase {
    const char* answer;
    bool anotherLoan;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const AnotherLoanCase& c, std::ostream* out) {
    *out << '"' << c.answer << (c.anotherLoan ? "\" starts a new loan" : "\" ends the run");
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class AnotherLoan : public ProgramRunTest, public testing::WithParamInterface<AnotherLoanCase> {};

TEST_P(AnotherLoan, OnlyYOrLowerCaseYStartsANewLoan) {
    script.start();
    script.loan("1000", ".12", "1");
    script.answer(GetParam().answer);
    // Keys are numbered from 0, so the count so far is the number of the next key, here the first
    // digit of the second loan.
    const int nextKey = script.keyCount();
    if (GetParam().anotherLoan) {
        script.loan("2000", ".12", "1");
        // The second schedule ends with the same question, which needs its own answer.
        script.answer("N");
    }
    EXPECT_EQ(run(), orderlyStatus);
    EXPECT_TRUE(terminal.scriptDone());
    // Two finished schedules give 2 x 3 = 6 tones, one gives 3.
    EXPECT_EQ(endTones(), GetParam().anotherLoan ? 6 : 3);
    if (GetParam().anotherLoan) {
        EXPECT_TRUE(freshLoanEntry(atKey(nextKey))) << "no title screen again";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AnotherLoan,
                         testing::Values(AnotherLoanCase{"Y", true}, AnotherLoanCase{"y", true},
                                         AnotherLoanCase{"N", false}, AnotherLoanCase{"n", false},
                                         AnotherLoanCase{"YES", false}, AnotherLoanCase{"", false}),
                         test::NamedBy<&AnotherLoanCase::answer>{});

TEST_F(ProgramRunTest, TheEndOfTheRunLeavesAnEmptyLightGreyScreen) {
    script.start();
    script.loan("1000", ".12", "1");
    script.answer("N");
    EXPECT_EQ(run(), orderlyStatus);
    ASSERT_EQ(terminal.ending(), RunEnding::orderly);
    for (int row = 1; row <= TextScreen::rows; ++row) {
        EXPECT_EQ(trimmed(last(), row), "") << "row " << row;
        EXPECT_TRUE(paintedIn(last(), row, 1, 80, attribute(7, 0)));
    }
    EXPECT_EQ(last().displayedBorder(), 0);
    EXPECT_EQ(terminal.finishCount(), 1);
}

struct QuitCase {
    const char* name;
    Key key;
    bool newLoan;
};

void PrintTo(const QuitCase& c, std::ostream* out) {
    *out << c.name;
}

class QuitOrContinue : public ProgramRunTest, public testing::WithParamInterface<QuitCase> {};

// A two-year loan is long enough to pause after payment 12. Esc there abandons the listing and
// brings up the quit prompt, where the parameter's key decides.
TEST_P(QuitOrContinue, EscAtThePauseAndThenEscEndsTheRunAnyOtherKeyStartsANewLoan) {
    script.start();
    script.loan("1000", ".12", "2");
    script.press(keys::esc); // at the pause after row 12
    const int promptKey = script.press(GetParam().key);
    if (GetParam().newLoan) {
        script.loan("1000", ".12", "1");
        script.answer("N");
    }
    EXPECT_EQ(run(), orderlyStatus);

    const TextScreen& prompt = atKey(promptKey);
    EXPECT_EQ(textAt(prompt, 23, 20, 35), keyPrompt);
    EXPECT_TRUE(paintedIn(prompt, 23, 20, 54, attribute(colours.yellow, colours.blue)));
    // The abandoned listing must be gone, leaving the prompt's row as the only one with text.
    for (int row = 1; row <= TextScreen::rows; ++row) {
        if (row != 23) {
            EXPECT_EQ(trimmed(prompt, row), "") << "row " << row;
        }
    }
    EXPECT_EQ(endTones(), GetParam().newLoan ? 3 : 0) << "an abandoned listing has no end signal";
    if (GetParam().newLoan) {
        // The key after the prompt's is the first digit of the new loan, so its screen shows the
        // entry untouched.
        EXPECT_TRUE(freshLoanEntry(atKey(promptKey + 1)));
    }
    EXPECT_TRUE(terminal.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitOrContinue,
                         testing::Values(QuitCase{"Esc", keys::esc, false},
                                         QuitCase{"Enter", keys::enter, true},
                                         QuitCase{"Letter", ordinaryKey('A'), true},
                                         QuitCase{"F1", keys::f1, true}),
                         test::NamedBy<&QuitCase::name>{});

// The zero rate passes the entry questions and fails only after the printer question on row 15 is
// answered. The report stands on row 18, with an empty row between it and the cursor on row 20.
TEST_F(ProgramRunTest, ARateOfZeroEndsTheRunWithDivisionByZeroAtStep510) {
    script.start();
    script.loan("1000", "0", "1");
    EXPECT_EQ(run(), fatalStatus);
    EXPECT_EQ(terminal.ending(), RunEnding::fatal);
    EXPECT_EQ(trimmed(last(), 15), "TRANSFER TO PRINTER (Y/N) N");
    EXPECT_EQ(trimmed(last(), 18), "Division by zero in line 510");
    EXPECT_EQ(trimmed(last(), 19), "");
    EXPECT_EQ(last().cursor(), (ScreenPosition{20, 1}));
    EXPECT_TRUE(port.bytes().empty());
}

// A terminal whose date cannot be read: the loan entry asks for it outside every numbered step.
class DatelessTerminal : public SnapshotTerminal {
public:
    CivilDate today() override { throw Fault{FaultKind::illegalFunctionCall}; }
};

// With no step to name, the report is the bare message, without "in line" and a number. The null
// port does no harm because the run ends before the printer question.
TEST(ProgramRunFaults, AFaultNoStepTookStillEndsTheRunWithItsReport) {
    DatelessTerminal terminal;
    RunScript script(terminal);
    script.start();
    script.answer("1000");
    script.answer(".12");
    script.answer("1");
    script.answer("1"); // the year question's hint needs the date
    EXPECT_EQ(runProgram(terminal, nullptr), fatalStatus);
    EXPECT_EQ(terminal.ending(), RunEnding::fatal);
    const TextScreen& last = terminal.screen();
    const int reportRow = last.cursor().row - 2; // the report, then one empty row
    EXPECT_EQ(trimmed(last, reportRow), "Illegal function call");
    EXPECT_EQ(trimmed(last, reportRow + 1), "");
    EXPECT_EQ(terminal.finishCount(), 1);
}

TEST_F(ProgramRunTest, APrintedLoanWithRateZeroHasSentOnlyTheSetUp) {
    script.start();
    script.loan("1000", "0", "1", "Y");
    EXPECT_EQ(run(), fatalStatus);
    EXPECT_EQ(trimmed(last(), 17), "Division by zero in line 510");
    // The hex escape stops at O, which is no hex digit, so the literal holds six bytes: escape, O
    // and two line ends. They go out before the division fails.
    EXPECT_EQ(port.bytes(), "\x1bO\r\n\r\n");
    ASSERT_EQ(port.jobs().size(), 1U) << "the run's end hands over what was sent";
}

// A missing port becomes a fault only once the printer is chosen, and is then reported like any
// other numbered step's.
TEST_F(ProgramRunTest, ThePrinterChosenWithNoPortEndsTheRunAtStep470) {
    script.start();
    script.loan("1000", ".12", "1", "Y");
    EXPECT_EQ(runProgram(terminal, nullptr), fatalStatus);
    EXPECT_EQ(trimmed(last(), 15), "TRANSFER TO PRINTER (Y/N) Y");
    EXPECT_EQ(trimmed(last(), 17), "Device Unavailable in line 470");
}

TEST_F(ProgramRunTest, APrintedLoanGoesToThePrinterAndTheScreenKeepsTheEntry) {
    script.start();
    script.loan("1000", ".12", "1", "Y");
    const int answerKey = script.answer("N");
    EXPECT_EQ(run(), orderlyStatus);

    const TextScreen& asked = atKey(answerKey);
    EXPECT_EQ(trimmed(asked, 15), "TRANSFER TO PRINTER (Y/N) Y");
    EXPECT_EQ(trimmed(asked, 16), "");
    EXPECT_EQ(trimmed(asked, 1), "");
    EXPECT_EQ(textAt(asked, 23, 20, 32), anotherLoanQuestion);
    // This has to be an ASSERT, since the lines below index the first job and must not run without
    // one.
    ASSERT_EQ(port.jobs().size(), 1U);
    EXPECT_EQ(port.jobs()[0].substr(0, 6), "\x1bO\r\n\r\n");
    EXPECT_NE(port.jobs()[0].find("  12   DEC 1986"), std::string::npos);
    EXPECT_EQ(endTones(), 3);
}

TEST_F(ProgramRunTest, CtrlCWhilePrintingEndsTheRunAtTheEndSignal) {
    script.start();
    script.loan("1000", ".12", "1", "Y");
    port.onByte([&](std::size_t position, std::uint8_t) {
        // The request comes from inside the port's callback, so it lands in the middle of
        // printing. The listing has to reach position 500, or no break is ever asked for.
        if (position == 500) {
            terminal.requestBreak();
        }
    });
    EXPECT_EQ(run(), breakStatus);

    EXPECT_EQ(terminal.ending(), RunEnding::broken);
    // The listing went out to its end; the first tone of the end signal took the break.
    ASSERT_EQ(port.jobs().size(), 1U);
    EXPECT_EQ(port.bytes().substr(port.bytes().size() - 6), "\r\n\r\n\r\n");
    EXPECT_NE(port.bytes().find("  12   DEC 1986"), std::string::npos);
    EXPECT_EQ(endTones(), 0);
    // The end signal's empty line on row 17, then the report below it.
    EXPECT_EQ(trimmed(last(), 18), "*Break*");
    EXPECT_EQ(last().cursor(), (ScreenPosition{19, 1}));
}

// The break comes at the second prompt, so one answered question stands above the report.
TEST_F(ProgramRunTest, CtrlCAtALinePromptEndsTheRun) {
    script.start();
    script.answer("1000");
    script.press(keys::ctrlC);
    EXPECT_EQ(run(), breakStatus);
    EXPECT_EQ(trimmed(last(), 6), "*Break*");
}

TEST_F(ProgramRunTest, TheSystemAskingTheRunToEndEndsItInAnOrderlyWay) {
    script.start();
    // Asked for before the run begins and with no loan queued. Unlike a break, it ends with status
    // 0.
    terminal.requestEnd();
    EXPECT_EQ(run(), orderlyStatus);
    EXPECT_EQ(terminal.ending(), RunEnding::orderly);
}

TEST_F(ProgramRunTest, MonochromeRunsInLightGreyWithBrightWhiteHighlights) {
    script.start("N");
    script.loan("1000", ".12", "1");
    const int answerKey = script.answer("N");
    EXPECT_EQ(run(), orderlyStatus);
    const TextScreen& asked = atKey(answerKey);
    EXPECT_TRUE(paintedIn(asked, 1, 1, 77, attribute(7, 0)));
    EXPECT_TRUE(paintedIn(asked, 4, 1, 77, attribute(15, 0)));
    // Highlights use the scheme's yellow slot, which is 15 on monochrome. The question fills
    // columns 20 to 51, and 52 is the blank before the typed letter.
    EXPECT_TRUE(paintedIn(asked, 23, 20, 52, attribute(15, 0)));
}

} // namespace
} // namespace amort
