#pragma once

#include "console/Console.h"
#include "console/headless/HeadlessTerminal.h"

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
    std::string trimmedRow(int row) const {
        std::string text = screenRow(row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static double micros(Terminal::Micros time) { return static_cast<double>(time.count()); }
    void typeKeys(std::initializer_list<Key> keys) {
        for (const Key key : keys) {
            terminal.pressKey(key);
        }
    }
};

} // namespace amort

namespace amort::keys {

inline constexpr Key enter = ordinaryKey(13);
inline constexpr Key esc = ordinaryKey(27);
inline constexpr Key backspace = ordinaryKey(8);
inline constexpr Key tab = ordinaryKey(9);
inline constexpr Key ctrlC = ordinaryKey(3);
inline constexpr Key left = extendedKey(75);
inline constexpr Key right = extendedKey(77);
inline constexpr Key end = extendedKey(79);
inline constexpr Key ctrlEnd = extendedKey(117);
inline constexpr Key ins = extendedKey(82);
inline constexpr Key del = extendedKey(83);
inline constexpr Key home = extendedKey(71);
inline constexpr Key up = extendedKey(72);

} // namespace amort::keys
