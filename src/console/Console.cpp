#include "console/Console.h"

#include "console/LineEditor.h"
#include "console/RunEnd.h"
#include "console/keys/Key.h"
#include "console/keys/TextAnswer.h"
#include "numeric/Fault.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace amort {

namespace {

using Micros = Terminal::Micros;

// An empty poll idles this long, so that polling loops use no CPU to speak of.
constexpr Micros pollIdle = std::chrono::milliseconds(25);
// The line editor waits in slices this long (each one ends early when a key comes).
constexpr Micros keyWaitSlice = std::chrono::hours(1);

// Tone lengths are counted in 1/32 of a clock tick; the clock ticks 18.2 times a second.
constexpr double ticksPerSecond = 18.2;
constexpr int unitsPerTick = 32;
constexpr long maxUnits = 65535;
constexpr double tickLimit = 65536;
constexpr int lowestHertz = 37;
constexpr int beepHertz = 800;
constexpr long beepUnits = 4L * unitsPerTick;

constexpr int breakCode = keyCodes::ctrlC;

constexpr const char* redoMessage = "?Redo from start";
constexpr const char* overflowMessage = "Overflow";
constexpr const char* inLine = " in line ";
constexpr const char* breakReport = "*Break*";

constexpr int orderlyStatus = 0;
constexpr int fatalStatus = 1;
constexpr int breakStatus = 130;

Micros unitsToTime(long units) {
    constexpr double microsPerUnit = 1e6 / (ticksPerSecond * unitsPerTick);
    return Micros(std::llround(static_cast<double>(units) * microsPerUnit));
}

Text keyText(Key key) {
    if (key.isExtended()) {
        return joinText(charText(0), charText(key.scan));
    }
    return charText(key.code);
}

} // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {
    screen_.setBellHandler([this] { soundBeep(); });
}

Console::~Console() {
    try {
        shutDown(RunEnding::orderly, orderlyStatus);
    } catch (...) { // NOLINT(bugprone-empty-catch): nothing is left to tell at this point
    }
}

void Console::selectTextMode() {
    screen_.selectTextMode();
}
void Console::clearScreen() {
    screen_.clearScreen();
}
void Console::moveCursor(int row) {
    screen_.moveCursor(row);
}
void Console::moveCursor(int row, int column) {
    screen_.moveCursor(row, column);
}
void Console::setColours(int foreground) {
    screen_.setColours(foreground);
}
void Console::setColours(int foreground, int background, int border) {
    screen_.setColours(foreground, background, border);
}
void Console::writeText(const Text& text, Fit fit) {
    screen_.writeText(text, fit);
}
void Console::endLine() {
    screen_.endLine();
}
void Console::tabTo(int column) {
    screen_.tabTo(column);
}
// Code 7 reaches soundBeep through the screen's bell handler.
void Console::putChar(int code) {
    screen_.putChar(code);
}

void Console::present() {
    terminal_.present(screen_);
}

// --- keyboard ---

Text Console::pollKey() {
    if (!terminal_.breakPending()) {
        present();
        if (const auto key = nextKeyWithin(pollIdle)) {
            return keyText(*key);
        }
        if (!terminal_.breakPending()) {
            return Text();
        }
    }
    terminal_.clearBreak();
    return charText(breakCode);
}

Key Console::readKey() {
    for (;;) {
        if (terminal_.breakPending()) {
            terminal_.clearBreak();
            return keys::ctrlC;
        }
        present();
        if (const auto key = nextKeyWithin(keyWaitSlice)) {
            return *key;
        }
    }
}

// The program waits on the toggle, so a break ends the run here as at any key wait; otherwise
// the wait would idle no more after it (every idle returns early while a break is pending).
bool Console::capsLockOn() {
    if (terminal_.breakPending()) {
        terminal_.clearBreak();
        throw BreakRequested{};
    }
    present();
    const bool on = terminal_.capsLockOn();
    if (!on) {
        idleFor(pollIdle);
    }
    return on;
}

// Waits for a key up to `timeout`, stopping the tone on time when it runs out meanwhile.
std::optional<Key> Console::nextKeyWithin(Micros timeout) {
    const Micros deadline = terminal_.now() + timeout;
    for (;;) {
        stopFinishedTone();
        const Micros now = terminal_.now();
        Micros slice = deadline - now;
        if (toneSounding_) {
            slice = std::min(slice, toneEnd_ - now);
        }
        const auto key = terminal_.nextKey(std::max(slice, Micros{0}));
        if (key || terminal_.breakPending() || terminal_.now() >= deadline) {
            stopFinishedTone();
            return key;
        }
    }
}

void Console::idleFor(Micros length) {
    const Micros deadline = terminal_.now() + length;
    while (terminal_.now() < deadline && !terminal_.breakPending()) {
        stopFinishedTone();
        Micros until = deadline;
        if (toneSounding_) {
            until = std::min(until, toneEnd_);
        }
        terminal_.waitUntil(until);
    }
    stopFinishedTone();
}

CivilDate Console::today() {
    return terminal_.today();
}

// --- sound ---

void Console::soundBeep() {
    queueTone(beepHertz, beepUnits);
}

void Console::playTone(int hertz, Real ticks) {
    const double length = ticks.toDouble();
    if (hertz < lowestHertz || length < 0 || length >= tickLimit) {
        throw Fault{FaultKind::illegalFunctionCall};
    }
    queueTone(hertz, std::min(std::lround(length * unitsPerTick), maxUnits));
}

// A break stops the tone and empties the queue; otherwise a tone ends when its time is up.
void Console::stopFinishedTone() {
    if (!toneSounding_) {
        return;
    }
    if (terminal_.breakPending()) {
        toneSounding_ = false;
    } else if (terminal_.now() >= toneEnd_) {
        stopSound();
    }
}

void Console::stopSound() {
    terminal_.stopTone();
    toneSounding_ = false;
}

void Console::queueTone(int hertz, long units) {
    if (units == 0) {
        stopSound();
        return;
    }
    stopFinishedTone();
    if (toneSounding_) {
        present();
    }
    while (toneSounding_) {
        terminal_.waitUntil(toneEnd_);
        stopFinishedTone();
    }
    if (terminal_.breakPending()) {
        terminal_.clearBreak();
        throw BreakRequested{};
    }
    terminal_.startTone(hertz);
    toneSounding_ = true;
    toneEnd_ = terminal_.now() + unitsToTime(units);
}

// --- prompted entry ---

Text Console::readLine(const Text& prompt) {
    screen_.writeText(prompt, Fit::none);
    LineEditor editor(*this);
    Text line = editor.readLine();
    screen_.endLine();
    return line;
}

void Console::writeLine(const Text& message) {
    screen_.writeText(message);
    screen_.endLine();
}

void Console::refuseLine(bool afterOverflow) {
    if (afterOverflow) {
        writeLine(overflowMessage);
    }
    writeLine(redoMessage);
}

Text Console::readTextAnswer(const Text& prompt) {
    for (;;) {
        if (auto answer = textAnswer(readLine(prompt))) {
            return *answer;
        }
        refuseLine();
    }
}

// --- the end of a run ---

void Console::writeReport(const Text& report) {
    screen_.writeText(report, Fit::none);
}

int Console::reportFatalError(FaultKind kind, int stepNumber) {
    return reportFault(
        joinText(joinText(Text(faultMessage(kind)), inLine), Text(std::to_string(stepNumber))));
}

int Console::reportFatalError(FaultKind kind) {
    return reportFault(Text(faultMessage(kind)));
}

int Console::reportFault(const Text& report) {
    if (shutDown_) {
        return fatalStatus;
    }
    screen_.endLine();
    writeReport(report);
    screen_.endLine();
    screen_.endLine();
    return shutDown(RunEnding::fatal, fatalStatus);
}

int Console::reportBreak() {
    if (shutDown_) {
        return breakStatus;
    }
    screen_.endLine();
    writeReport(breakReport);
    screen_.endLine();
    return shutDown(RunEnding::broken, breakStatus);
}

int Console::endProgram() {
    if (shutDown_) {
        return orderlyStatus;
    }
    screen_.endLine();
    screen_.restoreStartMode();
    return shutDown(RunEnding::orderly, orderlyStatus);
}

// Sound off and the queue emptied, the cursor back in its normal shape, the terminal restored:
// once, whichever end comes first.
int Console::shutDown(RunEnding ending, int status) {
    if (!shutDown_) {
        shutDown_ = true;
        stopSound();
        screen_.showCursor(true);
        screen_.setCursorShape(CursorShape::normal);
        terminal_.finish(screen_, ending);
    }
    return status;
}

} // namespace amort
