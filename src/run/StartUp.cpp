/*
 * Prepares the console for the run and returns the colour set that later screens draw with. Text
 * mode and a cleared screen come first, then the wait for Caps Lock, and after another clear the
 * question about the monitor, whose answer picks one of two fixed sets.
 */
#include "run/StartUp.h"

#include "entry/LoanEntry.h"

namespace amort {

namespace {

constexpr const char* capsLockMessage = "PRESS <CAPS LOCK> KEY";
constexpr int capsLockRow = 10;
constexpr int capsLockColumn = 29;
constexpr const char* displayQuestion = "Are you using a color monitor ? (Y/N) ";
constexpr int questionRow = 8;
constexpr int questionColumn = 20;

// No key is read: the message is rewritten in place until the toggle is on.
void waitForCapsLock(Console& console) {
    for (;;) {
        console.moveCursor(capsLockRow, capsLockColumn);
        // Tested before the message is written, so a toggle that is already on lets the run pass
        // without showing it.
        if (console.capsLockOn()) {
            return;
        }
        console.writeText(capsLockMessage);
        console.endLine();
    }
}

} // namespace

ColourScheme startUp(Console& console) {
    console.selectTextMode();
    console.clearScreen();
    waitForCapsLock(console);
    console.clearScreen();
    console.moveCursor(questionRow, questionColumn);
    const bool colourMonitor = answeredYes(console.readTextAnswer(displayQuestion));
    const ColourScheme colours = colourMonitor ? colourMonitorColours : monochromeColours;
    console.setColours(colours.red, colours.blue, colours.blue);
    return colours;
}

} // namespace amort
