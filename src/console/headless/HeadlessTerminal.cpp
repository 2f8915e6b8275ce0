#include "console/headless/HeadlessTerminal.h"

#include "console/RunEnd.h"
#include "console/keys/Key.h"

#include <algorithm>

namespace amort {

namespace {

using std::chrono::seconds;

// A key wait at least this long after the script has run out can only hang.
constexpr Terminal::Micros hopelessKeyWait = seconds(1);
// How much virtual time polls may idle after the script has run out before ScriptExhausted.
constexpr Terminal::Micros idleLimit = seconds(60);
constexpr int hopelessCapsReadLimit = 10000;
// Polls that do not wait at all add no idle time, so they are counted instead.
constexpr long hopelessEmptyPollLimit = 1000000;

} // namespace

HeadlessTerminal& HeadlessTerminal::add(Event event) {
    script_.push_back(event);
    return *this;
}

HeadlessTerminal& HeadlessTerminal::pressKey(Key key) {
    return add(Event{Event::Kind::key, key, false, Micros{0}});
}

HeadlessTerminal& HeadlessTerminal::typeText(std::string_view text) {
    for (const char c : text) {
        pressKey(ordinaryKey(static_cast<std::uint8_t>(c)));
    }
    return *this;
}

HeadlessTerminal& HeadlessTerminal::pressEnter() {
    return pressKey(keys::enter);
}

HeadlessTerminal& HeadlessTerminal::pressExtended(std::uint8_t scan) {
    return pressKey(extendedKey(scan));
}

HeadlessTerminal& HeadlessTerminal::setCapsLock(bool on) {
    return add(Event{Event::Kind::capsLock, Key{}, on, Micros{0}});
}

HeadlessTerminal& HeadlessTerminal::pressBreak() {
    return add(Event{Event::Kind::breakKey, Key{}, false, Micros{0}});
}

HeadlessTerminal& HeadlessTerminal::pause(Micros length) {
    return add(Event{Event::Kind::pause, Key{}, false, length});
}

HeadlessTerminal& HeadlessTerminal::requestEnd() {
    return add(Event{Event::Kind::end, Key{}, false, Micros{0}});
}

void HeadlessTerminal::requestBreak() {
    arriveBreak();
}

void HeadlessTerminal::breakAt(Micros time) {
    breakTimes_.push_back(time);
    std::sort(breakTimes_.begin(), breakTimes_.end());
}

// Ctrl-Break as the real terminal takes it: the tone stops, the break is pending.
void HeadlessTerminal::arriveBreak() {
    stopTone();
    breakPending_ = true;
}

// Moves the clock to `target`, or to the first timed break before it. True when a break came.
bool HeadlessTerminal::advanceClock(Micros target) {
    if (!breakTimes_.empty() && breakTimes_.front() <= target) {
        now_ = std::max(now_, breakTimes_.front());
        breakTimes_.erase(breakTimes_.begin());
        arriveBreak();
        return true;
    }
    now_ = std::max(now_, target);
    return false;
}

// Plays the script up to its next key, as far as `limit` in time. True when a break came.
bool HeadlessTerminal::playScriptUntil(Micros limit) {
    while (!script_.empty()) {
        const Event event = script_.front();
        switch (event.kind) {
        case Event::Kind::key:
            return false;
        case Event::Kind::capsLock:
            capsLock_ = event.capsOn;
            break;
        case Event::Kind::breakKey:
            script_.pop_front();
            arriveBreak();
            return true;
        case Event::Kind::end:
            script_.pop_front();
            throw EndRequested{};
        case Event::Kind::pause:
            if (!pauseEnd_) {
                pauseEnd_ = now_ + event.length;
            }
            if (*pauseEnd_ > limit) {
                return advanceClock(limit);
            }
            if (advanceClock(*pauseEnd_)) {
                return true;
            }
            pauseEnd_.reset();
            break;
        }
        script_.pop_front();
    }
    return false;
}

std::optional<Key> HeadlessTerminal::nextKey(Micros timeout) {
    const Micros deadline = now_ + timeout;
    if (playScriptUntil(deadline)) {
        return std::nullopt;
    }
    if (!script_.empty() && script_.front().kind == Event::Kind::key) {
        const Key key = script_.front().key;
        script_.pop_front();
        idle_ = Micros{0};
        emptyPolls_ = 0;
        return key;
    }
    if (script_.empty()) {
        idleAfterScript(timeout);
    }
    advanceClock(deadline);
    return std::nullopt;
}

// The program waits on an empty script: fine for a while (a timed break may still come), a hang
// once it waits long.
void HeadlessTerminal::idleAfterScript(Micros timeout) {
    const bool breakAhead = !breakTimes_.empty() && breakTimes_.front() <= now_ + timeout;
    if (breakAhead) {
        return;
    }
    idle_ += timeout;
    ++emptyPolls_;
    if (timeout >= hopelessKeyWait || idle_ > idleLimit || emptyPolls_ > hopelessEmptyPollLimit) {
        throw ScriptExhausted("the program waits for a key, but the script of keys has run out");
    }
}

void HeadlessTerminal::waitUntil(Micros time) {
    if (!playScriptUntil(time)) {
        advanceClock(time);
    }
}

bool HeadlessTerminal::capsChangeAhead() const {
    return std::any_of(script_.begin(), script_.end(),
                       [](const Event& e) { return e.kind == Event::Kind::capsLock; });
}

bool HeadlessTerminal::capsLockOn() {
    if (playScriptUntil(now_)) {
        return capsLock_;
    }
    if (!capsLock_ && !capsChangeAhead() && ++hopelessCapsReads_ > hopelessCapsReadLimit) {
        throw ScriptExhausted("the program waits for Caps Lock, but the script never turns it on");
    }
    return capsLock_;
}

void HeadlessTerminal::present(const TextScreen& screen) {
    ++presents_;
    if (presents_ == 1 || !sameView(shown_, screen)) {
        ++changingPresents_;
    }
    shown_ = screen;
}

void HeadlessTerminal::startTone(int hertz) {
    stopTone();
    tones_.push_back(ToneRecord{hertz, now_, std::nullopt});
}

void HeadlessTerminal::stopTone() {
    if (toneSounding()) {
        tones_.back().stop = now_;
    }
}

void HeadlessTerminal::finish(const TextScreen& screen, RunEnding ending) {
    stopTone();
    shown_ = screen;
    ending_ = ending;
    ++finishCount_;
}

bool sameView(const TextScreen& a, const TextScreen& b) {
    return a.sameCells(b) && a.cursor() == b.cursor() && a.cursorVisible() == b.cursorVisible() &&
           a.cursorShape() == b.cursorShape() && a.displayedBorder() == b.displayedBorder();
}

} // namespace amort
