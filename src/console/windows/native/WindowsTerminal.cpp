#include "console/windows/native/WindowsTerminal.h"

#include "console/RunEnd.h"
#include "console/screen/ScreenTranscript.h"
#include "console/windows/ConsoleCells.h"
#include "console/windows/ConsoleKeys.h"
#include "console/windows/ConsoleRedraw.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

namespace amort {

namespace {

using Clock = std::chrono::steady_clock;
using Micros = Terminal::Micros;

// The plain translations name the system's bits by their values: they must be these.
static_assert(consoleModifiers::rightAlt == RIGHT_ALT_PRESSED &&
              consoleModifiers::leftAlt == LEFT_ALT_PRESSED &&
              consoleModifiers::rightCtrl == RIGHT_CTRL_PRESSED &&
              consoleModifiers::leftCtrl == LEFT_CTRL_PRESSED &&
              consoleModifiers::shift == SHIFT_PRESSED);
static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO) && sizeof(char16_t) == sizeof(WCHAR));

constexpr DWORD inputRecordsAtOnce = 64;
// Beep blocks for as long as it sounds: a tone is played in pieces, so that stopTone is heard
// at once.
constexpr DWORD tonePieceMilliseconds = 30;
constexpr DWORD normalCursorSize = 15;
constexpr DWORD insertCursorSize = 50;

// What the console's control handler, a thread of the system's, hands to the program.
std::atomic<bool> breakRequested{false};
std::atomic<bool> endRequested{false};
HANDLE wakeEvent = nullptr;
// What every end gives back, a crash included.
HANDLE userScreen = nullptr;
HANDLE consoleInput = nullptr;
DWORD userInputMode = 0;

void restoreUserConsole() {
    ::SetConsoleActiveScreenBuffer(userScreen);
    ::SetConsoleMode(consoleInput, userInputMode);
}

// The handlers in force before ours, which still do their part once the console is back: the C
// runtime's exception filter, the terminate handler that names the exception, abort's handler.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;
using SignalHandler = void (*)(int);
SignalHandler previousAbortHandler = SIG_DFL;

// A fault nobody handles.
LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS* exception) {
    restoreUserConsole();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// A C++ exception nobody catches, or std::terminate: the process ends in abort, without the
// filter and without destructors.
[[noreturn]] void restoreOnTerminate() {
    restoreUserConsole();
    if (previousTerminate != nullptr) {
        previousTerminate();
    }
    std::abort();
}

// abort, from the terminate handler or from anywhere else, raises SIGABRT before it ends the
// process.
void restoreOnAbort(int signal) {
    restoreUserConsole();
    if (previousAbortHandler != SIG_DFL && previousAbortHandler != SIG_IGN) {
        previousAbortHandler(signal);
    }
}

// Ctrl-C (when it comes as a signal) and Ctrl-Break are the break; the end of the window, of the
// session or of the system the orderly end. The system ends the process once the handler of a
// closing console returns, so that one waits until the program has given the console back.
BOOL WINAPI onControlEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        breakRequested.store(true);
    } else {
        endRequested.store(true);
    }
    ::SetEvent(wakeEvent);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::Sleep(INFINITE);
    }
    return TRUE;
}

bool sameWindow(const SMALL_RECT& a, const SMALL_RECT& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// 80 x 25 where the window allows it; else the screen is centred in what it has. A buffer
// cannot be made smaller than its window, so a larger window is first narrowed to what it shares
// with 80 x 25, then the buffer is set, then the window grows to it (as far as the display lets
// it, or not at all where the terminal sets the size, such as Windows Terminal).
void askForPcWindow(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(buffer, &info);
    const SMALL_RECT shared{
        0, 0, std::min<SHORT>(info.srWindow.Right - info.srWindow.Left, TextScreen::columns - 1),
        std::min<SHORT>(info.srWindow.Bottom - info.srWindow.Top, TextScreen::rows - 1)};
    ::SetConsoleWindowInfo(buffer, TRUE, &shared);
    ::SetConsoleScreenBufferSize(buffer, COORD{TextScreen::columns, TextScreen::rows});
    const SMALL_RECT pcWindow{0, 0, TextScreen::columns - 1, TextScreen::rows - 1};
    ::SetConsoleWindowInfo(buffer, TRUE, &pcWindow);
}

DWORD waitMilliseconds(Micros wait) {
    if (wait <= Micros::zero()) {
        return 0;
    }
    // Rounded up: a wait of less than a millisecond must not spin.
    return static_cast<DWORD>(std::min<Micros::rep>((wait.count() + 999) / 1000, 1'000'000));
}

// The tone generator: Beep on a thread of its own.
class ToneThread {
public:
    ToneThread() : thread_([this](const std::stop_token& stop) { play(stop); }) {}
    ~ToneThread() {
        thread_.request_stop();
        wake_.notify_all();
    }
    ToneThread(const ToneThread&) = delete;
    ToneThread& operator=(const ToneThread&) = delete;

    void start(int hertz) {
        const std::scoped_lock lock(mutex_);
        hertz_ = hertz;
        wake_.notify_all();
    }
    void stop() { start(0); }

private:
    std::mutex mutex_; // guards hertz_
    std::condition_variable_any wake_;
    int hertz_ = 0;
    std::jthread thread_;

    void play(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (wake_.wait(lock, stop, [this] { return hertz_ > 0; })) {
            const auto hertz = static_cast<DWORD>(hertz_);
            lock.unlock();
            ::Beep(hertz, tonePieceMilliseconds);
            lock.lock();
        }
    }
};

class WindowsTerminal final : public ConsoleTerminal {
public:
    explicit WindowsTerminal(bool capsLockAlwaysOn);
    ~WindowsTerminal() override;
    WindowsTerminal(const WindowsTerminal&) = delete;
    WindowsTerminal& operator=(const WindowsTerminal&) = delete;

    void present(const TextScreen& screen) override;
    std::optional<Key> nextKey(Micros timeout) override;
    bool capsLockOn() override { return capsLockAlwaysOn_ || (::GetKeyState(VK_CAPITAL) & 1) != 0; }
    Micros now() override { return std::chrono::duration_cast<Micros>(Clock::now() - start_); }
    void waitUntil(Micros time) override;
    void startTone(int hertz) override { tone_.start(hertz); }
    void stopTone() override { tone_.stop(); }
    bool breakPending() override { return breakRequested.load(); }
    void clearBreak() override { breakRequested.store(false); }
    CivilDate today() override { return localDate(); }
    void finish(const TextScreen& screen, RunEnding ending) override;

    // What a printer's wait watches: there is no descriptor to wait on, so the wait looks every
    // few milliseconds whether input or a control event came.
    int wakeDescriptor() const override { return -1; }
    bool somethingArrived() const override;
    void endRunIfAsked() override;

private:
    Clock::time_point start_ = Clock::now();
    HANDLE screenBuffer_ = nullptr;
    std::deque<Key> keys_;
    std::optional<TextScreen> shown_;
    // The cells last written and the window they were written to: an update writes only what
    // changed; cleared, the next one writes everything.
    std::vector<ConsoleCell> written_;
    SMALL_RECT writtenWindow_{};
    ToneThread tone_;
    bool finished_ = false;
    bool capsLockAlwaysOn_;

    void writeCells(std::vector<ConsoleCell> cells, const SMALL_RECT& window,
                    const ConsoleRegion& region);
    void throwIfEndRequested() const;
    void readInput();
    void wait(Micros wait, bool watchInput);
};

WindowsTerminal::WindowsTerminal(bool capsLockAlwaysOn) : capsLockAlwaysOn_(capsLockAlwaysOn) {
    consoleInput = ::GetStdHandle(STD_INPUT_HANDLE);
    userScreen = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (::GetConsoleMode(consoleInput, &userInputMode) == 0) {
        throw std::runtime_error("standard input is not a console");
    }
    screenBuffer_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                CONSOLE_TEXTMODE_BUFFER, nullptr);
    wakeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (screenBuffer_ == INVALID_HANDLE_VALUE || wakeEvent == nullptr) {
        throw std::runtime_error("the console gives no screen buffer");
    }
    askForPcWindow(screenBuffer_);
    previousFilter = ::SetUnhandledExceptionFilter(restoreOnCrash);
    previousTerminate = std::set_terminate(restoreOnTerminate);
    previousAbortHandler = std::signal(SIGABRT, restoreOnAbort);
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
    // Keys as events, one at a time, with Ctrl-C among them; resizes reported.
    ::SetConsoleMode(consoleInput, ENABLE_WINDOW_INPUT);
    ::SetConsoleActiveScreenBuffer(screenBuffer_);
}

WindowsTerminal::~WindowsTerminal() {
    tone_.stop();
    restoreUserConsole();
    std::signal(SIGABRT, previousAbortHandler);
    std::set_terminate(previousTerminate);
    ::SetUnhandledExceptionFilter(previousFilter);
    ::CloseHandle(screenBuffer_);
}

void WindowsTerminal::present(const TextScreen& screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(screenBuffer_, &info);
    const SMALL_RECT window = info.srWindow;
    const int rows = window.Bottom - window.Top + 1;
    const int columns = window.Right - window.Left + 1;
    std::vector<ConsoleCell> cells = consoleCellsOf(screen, rows, columns);
    if (!sameWindow(window, writtenWindow_)) {
        written_.clear();
    }
    if (const std::optional<ConsoleRegion> changed = changedRegion(written_, cells, columns)) {
        writeCells(std::move(cells), window, *changed);
    }
    const ConsolePosition cursor = consoleCursorOf(screen, rows, columns);
    ::SetConsoleCursorPosition(screenBuffer_, COORD{static_cast<SHORT>(window.Left + cursor.column),
                                                    static_cast<SHORT>(window.Top + cursor.row)});
    const CONSOLE_CURSOR_INFO shape{screen.cursorShape() == CursorShape::insert ? insertCursorSize
                                                                                : normalCursorSize,
                                    screen.cursorVisible() ? TRUE : FALSE};
    ::SetConsoleCursorInfo(screenBuffer_, &shape);
    shown_ = screen;
}

// Writes the region of `cells` (the whole window's) to its place in the window; when the console
// takes it, the cells are what the window shows, else nothing is known of it.
void WindowsTerminal::writeCells(std::vector<ConsoleCell> cells, const SMALL_RECT& window,
                                 const ConsoleRegion& region) {
    const auto columns = static_cast<SHORT>(window.Right - window.Left + 1);
    const auto rows = static_cast<SHORT>(window.Bottom - window.Top + 1);
    SMALL_RECT target{static_cast<SHORT>(window.Left + region.left),
                      static_cast<SHORT>(window.Top + region.top),
                      static_cast<SHORT>(window.Left + region.right),
                      static_cast<SHORT>(window.Top + region.bottom)};
    const BOOL written = ::WriteConsoleOutputW(
        screenBuffer_, reinterpret_cast<const CHAR_INFO*>(cells.data()), COORD{columns, rows},
        COORD{static_cast<SHORT>(region.left), static_cast<SHORT>(region.top)}, &target);
    if (written == 0) {
        written_.clear();
        return;
    }
    written_ = std::move(cells);
    writtenWindow_ = window;
}

void WindowsTerminal::throwIfEndRequested() const {
    if (endRequested.load()) {
        throw EndRequested{};
    }
}

bool WindowsTerminal::somethingArrived() const {
    return breakRequested.load() || endRequested.load() ||
           ::WaitForSingleObject(consoleInput, 0) == WAIT_OBJECT_0;
}

// The input is read (keys are kept for later, Ctrl-C is the break), so that it does not count as
// arrived again.
void WindowsTerminal::endRunIfAsked() {
    readInput();
    throwIfEndRequested();
    if (breakRequested.exchange(false)) {
        throw BreakRequested{};
    }
}

// Takes what the console has, without waiting: keys into the queue, Ctrl-C as the break, a
// resize as a redraw of what was shown.
void WindowsTerminal::readInput() {
    DWORD waiting = 0;
    while (::GetNumberOfConsoleInputEvents(consoleInput, &waiting) != 0 && waiting > 0) {
        std::array<INPUT_RECORD, inputRecordsAtOnce> records{};
        DWORD count = 0;
        if (::ReadConsoleInputW(consoleInput, records.data(), inputRecordsAtOnce, &count) == 0) {
            throw EndRequested{}; // the console is gone
        }
        for (DWORD i = 0; i < count; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && shown_) {
                written_.clear(); // a resize may have cut or moved what the buffer held
                present(*shown_);
            }
            if (record.EventType != KEY_EVENT) {
                continue;
            }
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const ConsoleKeyEvent event{key.bKeyDown != 0, key.wRepeatCount, key.wVirtualScanCode,
                                        static_cast<char16_t>(key.uChar.UnicodeChar),
                                        key.dwControlKeyState};
            for (const Key pcKey : pcKeysOf(event)) {
                if (pcKey == Key{keyCodes::ctrlC, 0}) {
                    tone_.stop();
                    breakRequested.store(true);
                } else {
                    keys_.push_back(pcKey);
                }
            }
        }
    }
}

void WindowsTerminal::wait(Micros wait, bool watchInput) {
    const std::array<HANDLE, 2> watched = {wakeEvent, consoleInput};
    ::WaitForMultipleObjects(watchInput ? 2 : 1, watched.data(), FALSE, waitMilliseconds(wait));
}

std::optional<Key> WindowsTerminal::nextKey(Micros timeout) {
    const Micros deadline = now() + std::max(timeout, Micros::zero());
    while (true) {
        throwIfEndRequested();
        readInput();
        if (breakRequested.load()) {
            return std::nullopt;
        }
        if (!keys_.empty()) {
            const Key key = keys_.front();
            keys_.pop_front();
            return key;
        }
        const Micros left = deadline - now();
        if (left <= Micros::zero()) {
            return std::nullopt;
        }
        wait(left, true);
    }
}

void WindowsTerminal::waitUntil(Micros time) {
    while (true) {
        throwIfEndRequested();
        const Micros left = time - now();
        if (breakRequested.load() || left <= Micros::zero()) {
            return;
        }
        wait(left, false);
    }
}

// After a fatal error or a break the report stays readable: the screen's lines are written on
// the user's console once it is back.
void WindowsTerminal::finish(const TextScreen& screen, RunEnding ending) {
    if (finished_) {
        return;
    }
    finished_ = true;
    tone_.stop();
    present(screen);
    restoreUserConsole();
    if (ending != RunEnding::orderly) {
        const std::string transcript = screenTranscript(screen);
        std::fwrite(transcript.data(), 1, transcript.size(), stdout);
        std::fflush(stdout);
    }
}

} // namespace

std::unique_ptr<ConsoleTerminal>
openWindowsTerminal(const std::optional<std::string>& capsLockSetting) {
    return std::make_unique<WindowsTerminal>(capsLockSetting == "on");
}

} // namespace amort
