// The figures' own screen lines (rowLine, headingLine, summaryLines) against the screen itself:
// the same pieces written to a TextScreen must show the same characters on the same rows, for
// figures of every size, including those that wrap or start a new line.

#include "console/screen/TextScreen.h"
#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "engine/Schedule.h"
#include "numeric/Real.h"
#include "reports/Figures.h"
#include "reports/ListingLines.h"
#include "support/loan_samples.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace amort {
namespace {

constexpr int sampleCount = 2000;

// The rows a TextScreen shows after `write` has written to it from the top left corner, as many
// as `lines` has, and where its cursor stands afterwards.
template <class Write> void expectScreenShows(const Text& lines, Write&& write) {
    TextScreen screen;
    write(screen);
    std::vector<std::string> expected;
    std::string rest = lines.bytes();
    for (std::size_t end = rest.find('\n'); end != std::string::npos; end = rest.find('\n')) {
        expected.push_back(rest.substr(0, end));
        rest.erase(0, end + 1);
    }
    ASSERT_EQ(rest, "") << "every line ends with a line end";
    ASSERT_LT(expected.size(), static_cast<std::size_t>(TextScreen::rows));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& line = expected[i];
        ASSERT_LE(line.size(), static_cast<std::size_t>(TextScreen::columns));
        const std::string padded = line + std::string(TextScreen::columns - line.size(), ' ');
        EXPECT_EQ(screen.rowText(static_cast<int>(i) + 1).bytes(), padded) << "row " << i + 1;
    }
    EXPECT_EQ(screen.cursor(), (ScreenPosition{static_cast<int>(expected.size()) + 1, 1}));
}

// Figures from a thousandth to 10^36, either sign, and whole numbers: short ones, long ones and
// ones in exponent form.
class FigureSource {
public:
    Real figure() {
        const double magnitude = std::pow(10.0, exponent_(engine_)) * mantissa_(engine_);
        const double value = whole_(engine_) ? std::floor(magnitude) : magnitude;
        return roundToReal(sign_(engine_) ? -value : value);
    }
    // 0 to 80 characters: the due date's year text is four as a rule, but the screen takes any,
    // and a long one meets the fit rule.
    Text yearText() {
        return Text(std::string(static_cast<std::size_t>(yearLength_(engine_)), '7'));
    }

private:
    std::mt19937 engine_{19860407U};
    std::uniform_int_distribution<int> exponent_{-3, 36};
    std::uniform_real_distribution<double> mantissa_{1.0, 10.0};
    std::bernoulli_distribution whole_{0.3};
    std::bernoulli_distribution sign_{0.2};
    std::uniform_int_distribution<int> yearLength_{0, 80};
};

TEST(FiguresOnTheScreen, RowLinesAreWhatTheScreenShows) {
    FigureSource source;
    for (int i = 0; i < sampleCount; ++i) {
        ScheduleRow row;
        row.paymentNumber = source.figure();
        row.monthName = "SEP";
        row.yearText = source.yearText();
        row.interest = source.figure();
        row.principal = source.figure();
        row.balance = source.figure();
        row.totalInterest = source.figure();
        const Text line = rowLine(row);
        SCOPED_TRACE(line.bytes());
        expectScreenShows(
            line, [&](TextScreen& screen) { writePaymentRow(screen, row, screenRowSteps); });
        if (HasFailure()) {
            return; // the first row that differs is enough
        }
    }
}

TEST(FiguresOnTheScreen, SummaryLinesAreWhatTheScreenShows) {
    FigureSource source;
    for (int i = 0; i < sampleCount; ++i) {
        LoanTerms terms;
        terms.amount = source.figure();
        terms.annualRate = source.figure() * roundToReal(1e-3); // 100 x rate stays a Real
        terms.termYears = source.figure();
        Payment payment;
        payment.monthlyPayment = source.figure();
        const Text lines = summaryLines(terms, payment);
        SCOPED_TRACE(lines.bytes());
        expectScreenShows(lines, [&](TextScreen& screen) {
            writeSummaryLines(screen, terms, payment, screenSummarySteps);
        });
        if (HasFailure()) {
            return;
        }
    }
}

TEST(FiguresOnTheScreen, TheHeadingLineIsWhatTheScreenShows) {
    expectScreenShows(headingLine(), [](TextScreen& screen) { writeHeadingLine(screen); });
}

} // namespace
} // namespace amort
