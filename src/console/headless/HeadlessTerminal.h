#pragma once

#include "console/Terminal.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace amort {

// A program under test waited for a key (or for Caps Lock) after its script had run out: the test
// ends with this instead of hanging.
class ScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tone as the terminal sounded it: when it started and, once stopped, when it stopped.
struct ToneRecord {
    int hertz = 0;
    Terminal::Micros start{0};
    std::optional<Terminal::Micros> stop;
    std::optional<Terminal::Micros> length() const {
        if (!stop) {
            return std::nullopt;
        }
        return *stop - start;
    }
};

// The terminal for tests. Keys, Caps Lock changes, pauses and breaks come from a script played
// in order; a virtual clock moves only when the program waits (an empty poll moves it by its
// timeout, waitUntil jumps to the time). Everything the program shows or sounds is kept.
class HeadlessTerminal : public Terminal {
public:
    // The script, played in the order given.
    HeadlessTerminal& pressKey(Key key);
    HeadlessTerminal& typeText(std::string_view text); // one ordinary key per byte
    HeadlessTerminal& pressEnter();
    HeadlessTerminal& pressExtended(std::uint8_t scan);
    HeadlessTerminal& setCapsLock(bool on);
    HeadlessTerminal& pressBreak();         // Ctrl-Break when the script gets here
    HeadlessTerminal& pause(Micros length); // what follows comes this much later
    HeadlessTerminal& requestEnd();         // SIGTERM when the script gets here: EndRequested

    // Breaks outside the script: at once (say from a printer-port callback), or when the virtual
    // clock reaches `time`.
    void requestBreak();
    void breakAt(Micros time);
    void setToday(CivilDate date) { today_ = date; }
    void setCapsLockNow(bool on) { capsLock_ = on; }

    // What the program showed.
    const TextScreen& screen() const { return shown_; }
    Text rowText(int row) const { return shown_.rowText(row); }
    const Cell& cell(int row, int column) const { return shown_.cell(row, column); }
    int presentCount() const { return presents_; }
    int changingPresentCount() const { return changingPresents_; }
    const std::vector<ToneRecord>& tones() const { return tones_; }
    bool toneSounding() const { return !tones_.empty() && !tones_.back().stop; }
    bool finished() const { return finishCount_ > 0; }
    int finishCount() const { return finishCount_; }
    std::optional<RunEnding> ending() const { return ending_; }
    bool scriptDone() const { return script_.empty(); }

    // Terminal
    void present(const TextScreen& screen) override;
    std::optional<Key> nextKey(Micros timeout) override;
    bool capsLockOn() override;
    Micros now() override { return now_; }
    void waitUntil(Micros time) override;
    void startTone(int hertz) override;
    void stopTone() override;
    bool breakPending() override { return breakPending_; }
    void clearBreak() override { breakPending_ = false; }
    CivilDate today() override { return today_; }
    void finish(const TextScreen& screen, RunEnding ending) override;

private:
    struct Event {
        enum class Kind { key, capsLock, breakKey, pause, end };
        Kind kind = Kind::key;
        Key key;
        bool capsOn = false;
        Micros length{0};
    };

    std::deque<Event> script_;
    std::optional<Micros> pauseEnd_;
    std::vector<Micros> breakTimes_;
    Micros now_{0};
    Micros idle_{0};
    long emptyPolls_ = 0;
    int hopelessCapsReads_ = 0;
    bool capsLock_ = true;
    bool breakPending_ = false;
    CivilDate today_{1986, 4, 7};
    TextScreen shown_;
    int presents_ = 0;
    int changingPresents_ = 0;
    int finishCount_ = 0;
    std::optional<RunEnding> ending_;
    std::vector<ToneRecord> tones_;

    HeadlessTerminal& add(Event event);
    bool playScriptUntil(Micros limit);
    bool advanceClock(Micros target);
    void arriveBreak();
    bool capsChangeAhead() const;
    void idleAfterScript(Micros timeout);
};

// True when two screens look the same: cells, cursor, its shape and visibility, border.
bool sameView(const TextScreen& a, const TextScreen& b);

} // namespace amort
