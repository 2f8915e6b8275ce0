#pragma once

#include "console/Terminal.h"
#include "console/screen/TextScreen.h"
#include "numeric/Fault.h"
#include "numeric/Real.h"
#include "numeric/Text.h"
#include "numeric/Today.h"

#include <optional>

namespace amort {

// The console services the program uses: the text screen, the keyboard and line entry, tones,
// and the end of a run, over one Terminal. Output reaches the terminal only when the program is
// about to wait.
class Console {
public:
    explicit Console(Terminal& terminal);
    // A console that was never ended (an exception nobody caught) still gives the terminal back.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    Terminal& terminal() { return terminal_; }

    // The screen operations (see TextScreen); putChar also sounds the beep for code 7.
    void selectTextMode();
    void clearScreen();
    void moveCursor(int row);
    void moveCursor(int row, int column);
    void setColours(int foreground);
    void setColours(int foreground, int background, int border);
    void writeText(const Text& text, Fit fit = Fit::apply);
    void endLine();
    void tabTo(int column);
    void putChar(int code);

    // Keyboard: empty text when no key waits, one character, or code 0 and the scan code; the
    // character of code 3 when a break is pending (which clears it). Never waits long: an empty
    // poll lets the terminal idle for a moment so that polling loops use no CPU to speak of.
    Text pollKey();
    // Reads the toggle afresh; when it is off, idles a moment first, since the program waits on it.
    // A pending break throws BreakRequested.
    bool capsLockOn();
    // Waits as long as it takes for the next key, showing the screen first; a pending break (which
    // it clears) counts as the key of code 3. For the line editor.
    Key readKey();

    // Sound: 800 Hz for 4 ticks; any tone of `hertz` (37 or more) for `ticks` (0 to below 65536,
    // clock ticks of 1/18.2 s) through the sound queue. A pending break throws BreakRequested.
    void soundBeep();
    void playTone(int hertz, Real ticks);

    // Prompted line entry: writes the prompt, runs the line editor until Enter, ends the line and
    // converts the answer; refused lines bring "?Redo from start" (after "Overflow" for a number
    // too large) and the prompt again. A break throws BreakRequested.
    Text readTextAnswer(const Text& prompt);
    Real readNumberAnswer(const Text& prompt);

    CivilDate today();

    // The three ends of a run (each shuts the console down once and returns the exit status):
    // the report "<message> in line <n>" then one empty row (status 1); "*Break*" (status 130);
    // the orderly end (status 0).
    int reportFatalError(FaultKind kind, int stepNumber);
    // A fault that no numbered step took (a slip of the program, not of the loan): the same
    // report and end, with the message alone, since there is no line to name.
    int reportFatalError(FaultKind kind);
    int reportBreak();
    int endProgram();

private:
    Terminal& terminal_;
    TextScreen screen_;
    // The sound queue: whether a tone sounds and when it ends (terminal time).
    bool toneSounding_ = false;
    Terminal::Micros toneEnd_{0};
    bool shutDown_ = false;

    void present();
    void stopFinishedTone();
    void stopSound();
    std::optional<Key> nextKeyWithin(Terminal::Micros timeout);
    void idleFor(Terminal::Micros length);
    void queueTone(int hertz, long units);
    // "?Redo from start" on a line of its own, after "Overflow" on one when the number was too
    // large.
    void refuseLine(bool afterOverflow = false);
    void writeLine(const Text& message);
    Text readLine(const Text& prompt);
    int shutDown(RunEnding ending, int status);
    void writeReport(const Text& report);
    int reportFault(const Text& report);
};

} // namespace amort
