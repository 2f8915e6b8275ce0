#pragma once

#include "console/Console.h"
#include "console/headless/HeadlessTerminal.h"
#include "support/keys.h"
#include "support/screen_rows.h"

#include <chrono>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace amort {

// A console over a headless terminal, for the tests of the console's own behaviour.
class HeadlessConsoleTest : public testing::Test {
protected:
    HeadlessTerminal terminal;
    Console console{terminal};

    // One tick of the PC clock, 1/18.2 s, and its 1/32 parts, in microseconds.
    static constexpr double tickMicros = 1e6 / 18.2;

    std::string shownRow(int row) const { return terminal.rowText(row).bytes(); }
    std::string screenRow(int row) const { return console.screen().rowText(row).bytes(); }
    // The row as the program left it, without its trailing blanks.
    std::string trimmedRow(int row) const { return trimmed(console.screen(), row); }
    static double micros(Terminal::Micros time) { return static_cast<double>(time.count()); }
    void typeKeys(std::initializer_list<Key> keys) {
        for (const Key key : keys) {
            terminal.pressKey(key);
        }
    }
};

} // namespace amort
