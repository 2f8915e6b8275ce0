/*
 * Checks how a typed line becomes a text answer. textAnswer is tried alone on a table of lines,
 * then through readTextAnswer, which writes the prompt, reads a line and, when the line is
 * refused, writes the redo message and asks again.
 */
#include "console/keys/TextAnswer.h"
#include "support/headless_fixture.h"

#include <optional>
#include <string>

namespace amort {
namespace {

struct AnswerCase {
    const char* line;
    std::optional<std::string> answer; // nothing: the line is refused
};

// Outside quotes, blanks at both ends are dropped and a comma refuses the line. An opening quote
// keeps blanks and commas up to the closing one, after which only blanks may follow. A quote
// further inside an unquoted line is an ordinary character.
const AnswerCase answerCases[] = {
    {"y", "y"},
    {"  y  ", "y"},
    {"", ""},
    {"    ", ""},
    {"Two words  ", "Two words"},
    {"MiXeD", "MiXeD"},
    {"Y,N", std::nullopt},
    {"Y,", std::nullopt},
    {",", std::nullopt},
    {"\" a, b \"", " a, b "},
    {"  \"quoted\"   ", "quoted"},
    {"\"unclosed, runs on ", "unclosed, runs on "},
    {"\"\"", ""},
    {"\"ab\"c", std::nullopt},
    {"\"ab\",", std::nullopt},
    {"a\"b", "a\"b"},
};

TEST(TextAnswer, QuotesCommasAndBlanks) {
    for (const AnswerCase& c : answerCases) {
        SCOPED_TRACE(c.line);
        const std::optional<Text> answer = textAnswer(Text(c.line));
        // This has to stop the test on a mismatch, because *c.answer below may only be read when
        // it holds a value.
        ASSERT_EQ(answer.has_value(), c.answer.has_value());
        if (answer) {
            EXPECT_EQ(answer->bytes(), *c.answer);
        }
    }
}

using TextEntry = HeadlessConsoleTest;

TEST_F(TextEntry, PromptIsWrittenExactlyAndTheLineEndedAfterTheAnswer) {
    terminal.typeText(" y ").pressEnter();
    console.moveCursor(8, 20);
    EXPECT_EQ(console.readTextAnswer("Are you using a color monitor ? (Y/N) "), Text("y"));
    // Column 20 is index 19, and the 38 characters of the prompt plus the 3 typed make 41. The
    // typed blanks stay on the screen although the answer drops them.
    EXPECT_EQ(screenRow(8).substr(19, 41), "Are you using a color monitor ? (Y/N)  y ");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{9, 1}));
}

TEST_F(TextEntry, PromptIsWrittenWithoutTheFitRule) {
    terminal.typeText("n").pressEnter();
    console.moveCursor(3, 75);
    console.readTextAnswer("LONG PROMPT ");
    // From column 75 six cells are left, so the prompt is split there instead of moving to a new
    // line as a whole.
    EXPECT_EQ(screenRow(3).substr(74), "LONG P");
    EXPECT_EQ(trimmedRow(4), "ROMPT n");
}

TEST_F(TextEntry, RefusedLineBringsRedoFromStartAndThePromptAgain) {
    terminal.typeText("Y,N").pressEnter().typeText("N").pressEnter();
    console.moveCursor(5, 10);
    EXPECT_EQ(console.readTextAnswer("ANSWER "), Text("N"));
    EXPECT_EQ(trimmedRow(5), "         ANSWER Y,N");
    EXPECT_EQ(trimmedRow(6), "?Redo from start");
    EXPECT_EQ(trimmedRow(7), "ANSWER N");
    EXPECT_EQ(console.screen().cursor(), (ScreenPosition{8, 1}));
}

TEST_F(TextEntry, RefusalsAtTheBottomScrollRowsOneTo24) {
    terminal.typeText("\"a\"b").pressEnter().typeText("ok").pressEnter();
    console.moveCursor(1, 1);
    console.writeText("TOP");
    // The first Enter moves to row 24, the end of the redo message scrolls once and the second
    // Enter scrolls again. The first prompt therefore ends two rows higher, on row 21, and "TOP"
    // has left row 1.
    console.moveCursor(23, 1);
    EXPECT_EQ(console.readTextAnswer("Q "), Text("ok"));
    EXPECT_EQ(trimmedRow(21), "Q \"a\"b");
    EXPECT_EQ(trimmedRow(22), "?Redo from start");
    EXPECT_EQ(trimmedRow(23), "Q ok");
    EXPECT_NE(trimmedRow(1), "TOP");
}

} // namespace
} // namespace amort
