#pragma once

#include "console/printer/MemoryPrinterPort.h"
#include "support/report_fixture.h"

#include <string_view>

namespace amort {

// Scripts a run and keeps count of the keys, so that a test can look at the screen as it stood
// when a given key was taken.
class RunScript {
public:
    explicit RunScript(SnapshotTerminal& terminal) : terminal_(terminal) {}

    // Types the answer and Enter; the number of the Enter key.
    int answer(std::string_view text) {
        terminal_.typeText(text);
        keys_ += static_cast<int>(text.size());
        return press(keys::enter);
    }
    int press(Key key) {
        terminal_.pressKey(key);
        return keys_++;
    }
    // The answers of one loan: amount, rate, term, month, year, printer.
    int loan(std::string_view amount, std::string_view rate, std::string_view term,
             std::string_view printer = "N", std::string_view month = "1",
             std::string_view year = "") {
        answer(amount);
        answer(rate);
        answer(term);
        answer(month);
        answer(year);
        return answer(printer);
    }
    // Start-up and title: the display question and any key.
    int start(std::string_view displayAnswer = "Y") {
        answer(displayAnswer);
        return press(ordinaryKey(' '));
    }
    int keyCount() const { return keys_; }

private:
    SnapshotTerminal& terminal_;
    int keys_ = 0;
};

} // namespace amort
