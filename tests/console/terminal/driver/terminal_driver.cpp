// A small program for the end-to-end tests of the real terminal and for scripts/measure-idle:
// it draws a known screen through the console and the real back end, then, by mode,
//   keys  shows the code of every key it gets (code 0 keys as "0:scan"); 'q' ends in order,
//         'b' sounds the beep
//   poll  polls for keys in a loop, as the program's key waits do
//   line  asks for lines of text, as the program's questions do
//   throw lets an exception nobody catches end the process once the screen is drawn
// Ctrl-C ends every mode with the break report; SIGTERM and SIGHUP with the orderly end.
#include "console/Console.h"
#include "console/RunEnd.h"
#include "console/terminal/CursesTerminal.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

using amort::Console;
using amort::Text;

constexpr int yellow = 14;
constexpr int blue = 1;
constexpr int red = 4;
constexpr int lightRed = 12;
constexpr int blinkingWhite = 31;
constexpr int boxWidth = 20;
constexpr int breakCode = 3;

// Not a std::exception, so that main lets it through.
struct UncaughtEnd {};

Text boxRow(int left, int fill, int right) {
    return joinText(joinText(amort::charText(left), amort::repeatChar(boxWidth - 2, fill)),
                    amort::charText(right));
}

// Yellow on blue with a red border: a box on rows 2 to 4, control-code glyphs on row 6, a light
// red and a blinking word on row 7, and the prompt "KEYS:" on row 8 with the cursor after it.
void drawKnownScreen(Console& console) {
    console.selectTextMode();
    console.setColours(yellow, blue, red);
    console.clearScreen();
    const std::string_view middle = "\xba  terminal test   \xba";
    console.moveCursor(2, 5);
    console.writeText(boxRow(0xc9, 0xcd, 0xbb));
    console.moveCursor(3, 5);
    console.writeText(Text(middle));
    console.moveCursor(4, 5);
    console.writeText(boxRow(0xc8, 0xcd, 0xbc));
    console.moveCursor(6, 5);
    console.writeText(Text("\x01\x02\x03\x04\x05\x06"));
    console.moveCursor(7, 5);
    console.setColours(lightRed);
    console.writeText("red");
    console.setColours(blinkingWhite);
    console.writeText(" blink");
    console.setColours(yellow);
    console.moveCursor(8, 1);
    console.writeText("KEYS:");
}

Text keyCode(amort::Key key) {
    if (key.isExtended()) {
        return Text(" 0:" + std::to_string(key.scan));
    }
    return Text(" " + std::to_string(key.code));
}

int showKeys(Console& console) {
    console.screen().showCursor(true);
    for (;;) {
        const amort::Key key = console.readKey();
        if (key.code == breakCode) {
            return console.reportBreak();
        }
        if (key.code == 'q') {
            console.setColours(7, 0, 0);
            console.clearScreen();
            return console.endProgram();
        }
        if (key.code == 'b') {
            console.soundBeep();
        }
        console.writeText(keyCode(key));
    }
}

int pollKeys(Console& console) {
    for (;;) {
        const Text key = console.pollKey();
        if (key.length() == 1 && key.code(0) == breakCode) {
            return console.reportBreak();
        }
    }
}

int readLines(Console& console) {
    console.moveCursor(10, 1);
    for (;;) {
        console.readTextAnswer("Type a line: ");
    }
}

int run(Console& console, std::string_view mode) {
    drawKnownScreen(console);
    try {
        if (mode == "poll") {
            return pollKeys(console);
        }
        if (mode == "line") {
            return readLines(console);
        }
        if (mode == "throw") {
            console.pollKey(); // shows the screen
            throw UncaughtEnd{};
        }
        return showKeys(console);
    } catch (const amort::BreakRequested&) {
        return console.reportBreak();
    } catch (const amort::EndRequested&) {
        return console.endProgram();
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "keys";
    try {
        const auto terminal = amort::openRealTerminal(amort::settingsFromEnvironment());
        Console console(*terminal);
        return run(console, mode);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "terminal_driver: %s\n", error.what());
        return 2;
    }
}
