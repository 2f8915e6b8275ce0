#include "console/terminal/CursesTerminal.h"

#include "console/RunEnd.h"
#include "console/terminal/CapsLock.h"
#include "console/terminal/ConsoleTone.h"
#include "console/terminal/CursesDisplay.h"
#include "console/terminal/KeyDecoder.h"
#include "console/terminal/TerminalSignals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;
using Micros = Terminal::Micros;

// How long after an Esc byte the rest of a key's sequence may come: a lone Esc is the Esc key.
constexpr Micros escapeDelay{50'000};
// Keys are read only while none is waiting to be taken, at most this many bytes at a time, so a
// flood of input stays in the system's buffer instead of ours.
constexpr std::size_t readSize = 256;

int pollMilliseconds(Micros wait) {
    if (wait <= Micros::zero()) {
        return 0;
    }
    // Rounded up: a wait of less than a millisecond must not spin.
    return static_cast<int>(std::min<Micros::rep>((wait.count() + 999) / 1000, 1'000'000));
}

class CursesTerminal final : public RealTerminal {
public:
    explicit CursesTerminal(const Settings& settings)
        : tone_(STDIN_FILENO, [this] { display_.bell(); }),
          capsLock_(STDIN_FILENO, capsLockSettingsFrom(settings)) {}
    ~CursesTerminal() override { tone_.stop(); }

    void present(const TextScreen& screen) override { display_.present(screen); }
    std::optional<Key> nextKey(Micros timeout) override;
    bool capsLockOn() override { return capsLock_.on(); }
    Micros now() override { return std::chrono::duration_cast<Micros>(Clock::now() - start_); }
    void waitUntil(Micros time) override;
    void startTone(int hertz) override { tone_.start(hertz); }
    void stopTone() override { tone_.stop(); }
    bool breakPending() override { return signals_.breakPending(); }
    void clearBreak() override { signals_.clearBreak(); }
    CivilDate today() override { return localDate(); }
    void finish(const TextScreen& screen, RunEnding ending) override {
        tone_.stop();
        display_.close(screen, ending);
    }
    int wakeDescriptor() const override { return signals_.wakeFd(); }
    void endRunIfAsked() override;
    bool somethingArrived() const override { return signals_.anythingPending(); }

private:
    Clock::time_point start_ = Clock::now();
    // In this order: curses first, so that the signal handlers installed after it are ours.
    CursesDisplay display_;
    TerminalSignals signals_;
    ConsoleTone tone_;
    CapsLock capsLock_;
    KeyDecoder decoder_;
    Micros escapeDeadline_{0};
    bool inputClosed_ = false;

    void handleSignals();
    void suspend();
    bool readInput();
    void waitForEvents(Micros wait, bool watchInput);
};

std::optional<Key> CursesTerminal::nextKey(Micros timeout) {
    const Micros deadline = now() + std::max(timeout, Micros::zero());
    while (true) {
        handleSignals();
        // Keys typed while the screen cannot be seen would answer questions unseen: dropped.
        while (display_.asksToBeEnlarged() && decoder_.take()) {
        }
        if (auto key = decoder_.take()) {
            return key;
        }
        if (signals_.breakPending()) {
            return std::nullopt;
        }
        if (readInput()) {
            continue;
        }
        if (decoder_.waitingForMore() && now() >= escapeDeadline_) {
            decoder_.timeOut();
            continue;
        }
        const Micros left = deadline - now();
        if (left <= Micros::zero()) {
            return std::nullopt;
        }
        const Micros wait =
            decoder_.waitingForMore() ? std::min(left, escapeDeadline_ - now()) : left;
        waitForEvents(wait, true);
    }
}

void CursesTerminal::waitUntil(Micros time) {
    while (true) {
        handleSignals();
        const Micros left = time - now();
        if (signals_.breakPending() || left <= Micros::zero()) {
            return;
        }
        waitForEvents(left, false);
    }
}

void CursesTerminal::endRunIfAsked() {
    handleSignals();
    if (signals_.breakPending()) {
        tone_.stop();
        signals_.clearBreak();
        throw BreakRequested{};
    }
}

void CursesTerminal::handleSignals() {
    signals_.drain();
    if (signals_.endRequested()) {
        throw EndRequested{};
    }
    if (signals_.takeSuspend()) {
        suspend();
    }
    if (signals_.takeContinue()) {
        display_.resume(); // stopped by someone else: the terminal may have been changed
    }
    if (signals_.takeResize()) {
        display_.resize();
    }
}

// Continued in the background with an end request (a shell's "kill %1" sends SIGTERM and
// SIGCONT to a stopped job): the run ends without taking the terminal back, which is the
// shell's now. Continued in the foreground, the screen comes back.
void CursesTerminal::suspend() {
    tone_.stop();
    display_.suspend();
    signals_.suspendProcess();
    signals_.takeContinue();
    if (signals_.endRequested() && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
        display_.closeWithoutTouching();
        throw EndRequested{};
    }
    display_.resume();
}

// Reads what the terminal has sent, without waiting; true when that gave a key to take. A
// terminal that is gone ends the run as SIGHUP would.
bool CursesTerminal::readInput() {
    if (inputClosed_) {
        throw EndRequested{};
    }
    std::array<char, readSize> buffer{};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) {
        return false;
    }
    const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        inputClosed_ = true;
        throw EndRequested{};
    }
    if (count < 0) {
        return false;
    }
    decoder_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    if (decoder_.waitingForMore()) {
        escapeDeadline_ = now() + escapeDelay;
    }
    return decoder_.hasKey();
}

void CursesTerminal::waitForEvents(Micros wait, bool watchInput) {
    std::array<pollfd, 2> watched = {{{signals_.wakeFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    poll(watched.data(), watchInput ? 2 : 1, pollMilliseconds(wait));
}

} // namespace

std::unique_ptr<RealTerminal> openRealTerminal(const Settings& settings) {
    return std::make_unique<CursesTerminal>(settings);
}

} // namespace amort
