#pragma once

#include "console/Console.h"
#include "console/headless/HeadlessTerminal.h"
#include "console/screen/ColourScheme.h"
#include "console/screen/TextScreen.h"
#include "engine/LoanTerms.h"
#include "engine/Payment.h"
#include "numeric/NumberText.h"
#include "numeric/Real.h"
#include "reports/Summary.h"
#include "support/loan_samples.h"
#include "support/screen_rows.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace amort {

// A headless terminal that keeps the screen as it was shown at the moment each key was taken,
// and the screen of the last Caps Lock reading that found the toggle off.
class SnapshotTerminal : public HeadlessTerminal {
public:
    std::optional<Key> nextKey(Micros timeout) override {
        std::optional<Key> key = HeadlessTerminal::nextKey(timeout);
        if (key) {
            screensAtKeys.push_back(screen());
        }
        return key;
    }
    bool capsLockOn() override {
        const bool on = HeadlessTerminal::capsLockOn();
        if (!on) {
            screenWhileCapsOff = screen();
        }
        return on;
    }

    std::vector<TextScreen> screensAtKeys;
    std::optional<TextScreen> screenWhileCapsOff;
};

// Text attributes as the screen stores them: foreground + 16 x background.
constexpr std::uint8_t attribute(int foreground, int background) {
    return static_cast<std::uint8_t>(foreground + 16 * background);
}

// The characters of `row` from `column` on, as long as `expected`, for comparing a text placed at
// a column.
inline std::string textAt(const TextScreen& screen, int row, int column, std::size_t length) {
    return screen.rowText(row).bytes().substr(column - 1, length);
}

// Every cell of a stretch of a row has this attribute.
inline testing::AssertionResult paintedIn(const TextScreen& screen, int row, int first, int last,
                                          std::uint8_t expected) {
    for (int column = first; column <= last; ++column) {
        const std::uint8_t actual = screen.cell(row, column).attribute;
        if (actual != expected) {
            return testing::AssertionFailure()
                   << "row " << row << " column " << column << ": attribute " << int{actual}
                   << ", expected " << int{expected};
        }
    }
    return testing::AssertionSuccess();
}

// The colour monitor's set, as start-up fills it.
inline constexpr ColourScheme testColours{1, 2, 4, 5, 7, 11, 14};

// A loan as the entry leaves it: first payment in January 1986.
struct SampleLoan {
    LoanTerms terms;
    Payment payment;

    SampleLoan(double amount, double annualRate, double termYears) {
        terms = test::loanOf(amount, annualRate, termYears);
        payment = computePayment(terms);
    }
    LoanReport report() { return {terms, payment}; }
};

// A console over a snapshot terminal, white on blue as the loan entry leaves it.
class ReportScreenTest : public testing::Test {
protected:
    SnapshotTerminal terminal;
    Console console{terminal};

    void SetUp() override {
        console.setColours(testColours.white, testColours.blue, testColours.blue);
    }
};

// A printer that fails at a given byte, and the step whose number the fault must carry.
struct PrinterFaultCase {
    std::size_t bytesTaken;
    int step;
};

inline void PrintTo(const PrinterFaultCase& c, std::ostream* out) {
    *out << "fails after " << c.bytesTaken << " bytes, at step " << c.step;
}

inline std::string printerFaultName(const testing::TestParamInfo<PrinterFaultCase>& info) {
    return "after" + std::to_string(info.param.bytesTaken) + "bytes";
}

} // namespace amort
