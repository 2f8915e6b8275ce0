#include "console/terminal/CursesDisplay.h"

// clang-format off
#include <ncursesw/curses.h>
// clang-format on

#include "console/screen/Cp437.h"
#include "console/screen/ScreenTranscript.h"
#include "console/terminal/TerminalSignals.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <langinfo.h>
#include <stdexcept>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace amort {

namespace {

constexpr const char* enlargeRequest =
    "Please enlarge this terminal to at least 80 columns and 24 rows.";
// Each is written after the program's name: "amort: ...".
constexpr const char* noTerminal = "needs a terminal: standard input and output must be one";
constexpr const char* unknownTerminal = "cannot use this terminal (is TERM set?)";
constexpr const char* noCursorAddressing =
    "cannot run on a terminal that cannot position the cursor (TERM=%s); use a full-screen "
    "terminal such as xterm";

enum CursorVisibility { hidden = 0, normal = 1, veryVisible = 2, unknown = -1 };

// The glyphs are Unicode: the terminal must take UTF-8 even where the locale names no character
// set (a bare C locale in a container). Only the character type is set: numbers must not
// follow the locale.
void chooseUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// On the PC Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-\ are keys like any other: here flow control would
// freeze the screen at Ctrl-S, and Ctrl-\ would kill the program with the terminal left raw.
// Ctrl-C and Ctrl-Z stay signals. Curses saves these modes as the program's own.
void takeControlKeysAsKeys() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) {
        return;
    }
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

attr_t attributesOf(const CellStyle& style) {
    attr_t attributes = A_NORMAL;
    if (style.bold) {
        attributes |= A_BOLD;
    }
    if (style.blink) {
        attributes |= A_BLINK;
    }
    if (style.reverse) {
        attributes |= A_REVERSE;
    }
    return attributes;
}

void putGlyph(int y, int x, char32_t glyph, const CellStyle& style) {
    const std::array<wchar_t, 2> text = {static_cast<wchar_t>(glyph), L'\0'};
    cchar_t cell{};
    setcchar(&cell, text.data(), attributesOf(style), style.pair, nullptr);
    // Writing the terminal's last cell reports an error (the cursor cannot move on) but the
    // cell is drawn all the same.
    mvwadd_wch(stdscr, y, x, &cell);
}

// COLORS and COLOR_PAIRS are known only once colour has been started.
ColourDepth startColours() {
    if (!has_colors() || start_color() == ERR) {
        return ColourDepth::none;
    }
    return colourDepthFor(true, COLORS, COLOR_PAIRS);
}

void setUpColours(ColourDepth depth) {
    if (depth == ColourDepth::none) {
        return;
    }
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1; pair <= pairCount(depth); ++pair) {
        const PairColours colours = pairColours(pair, depth);
        init_pair(static_cast<short>(pair), colours.foreground, colours.background);
    }
}

// A capability's string, empty when the terminal has none.
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): curses marks a missing capability this way
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

// What leaves full-screen mode when the program cannot call curses any more (a crash): the
// normal cursor, plain attributes, the normal screen.
std::string leaveSequence() {
    return capability("cnorm") + capability("sgr0") + capability("rmcup");
}

// A terminal that cannot move the cursor (TERM=dumb, a hardcopy terminal) would get every prompt
// on the wrong row. Nothing has been drawn yet.
bool positionsTheCursor() {
    return !capability("cup").empty() && tigetflag("hc") <= 0;
}

std::string noCursorAddressingMessage() {
    const char* term = std::getenv("TERM");
    std::string message(noCursorAddressing);
    message.replace(message.find("%s"), 2, term == nullptr ? "" : term);
    return message;
}

// Whether full-screen mode has a screen of its own, which disappears with it at the end.
bool hasAlternateScreen() {
    return !capability("smcup").empty();
}

// The handler in force before ours, which still reports the exception.
std::terminate_handler previousTerminate = nullptr;

// An exception nobody catches ends the process without running destructors: the terminal is
// given back here, or the user's shell would be left in full-screen mode without echo.
[[noreturn]] void restoreOnTerminate() {
    if (isendwin() == FALSE) {
        endwin();
    }
    if (previousTerminate != nullptr) {
        previousTerminate();
    }
    std::abort();
}

CursorVisibility visibilityFor(const TextScreen& screen, const ScreenLayout& layout) {
    if (!screen.cursorVisible() || !isShown(layout, screen.cursorRow(), screen.cursorColumn())) {
        return hidden;
    }
    return screen.cursorShape() == CursorShape::insert ? veryVisible : normal;
}

bool sameCursor(const TextScreen& a, const TextScreen& b) {
    return a.cursorVisible() == b.cursorVisible() && a.cursorShape() == b.cursorShape() &&
           (!a.cursorVisible() || a.cursor() == b.cursor());
}

} // namespace

struct CursesDisplay::Curses {
    SCREEN* screen = nullptr;
    CursorVisibility cursor = unknown;
};

CursesDisplay::CursesDisplay() : curses_(std::make_unique<Curses>()) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error(noTerminal);
    }
    chooseUtf8Characters();
    termios modesBefore{};
    const bool haveModes = tcgetattr(STDIN_FILENO, &modesBefore) == 0;
    curses_->screen = newterm(nullptr, stdout, stdin);
    if (curses_->screen == nullptr) {
        throw std::runtime_error(unknownTerminal);
    }
    if (!positionsTheCursor()) {
        endwin();
        delscreen(curses_->screen);
        throw std::runtime_error(noCursorAddressingMessage());
    }
    if (haveModes) {
        TerminalSignals::armCrashRestore(STDIN_FILENO, modesBefore, STDOUT_FILENO, leaveSequence());
    }
    previousTerminate = std::set_terminate(restoreOnTerminate);
    // Keys are read raw and decoded by our own KeyDecoder; curses only draws.
    // cbreak keeps the interrupt and suspend characters, so Ctrl-C and Ctrl-Z stay signals.
    cbreak();
    noecho();
    nonl();
    takeControlKeysAsKeys();
    intrflush(stdscr, FALSE);
    typeahead(-1); // never cut a screen update short because a key is waiting
    depth_ = startColours();
    setUpColours(depth_);
    layout_ = layoutFor(LINES, COLS);
}

CursesDisplay::~CursesDisplay() {
    std::set_terminate(previousTerminate);
    if (!closed_) {
        endwin();
    }
    TerminalSignals::disarmCrashRestore();
    delscreen(curses_->screen);
}

void CursesDisplay::present(const TextScreen& screen) {
    if (closed_) {
        return;
    }
    if (!shown_) {
        drawAll(screen);
        update();
    } else if (!layout_.fits) {
        // The request to enlarge stays; the screen is kept for when the terminal is resized.
    } else if (drawChanges(screen)) {
        update();
    } else {
        return; // a waiting program presents the same screen again and again: nothing to send
    }
    shown_ = screen;
}

void CursesDisplay::drawAll(const TextScreen& screen) {
    if (!layout_.fits) {
        showEnlargeRequest();
        return;
    }
    paintMargin(screen.displayedBorder());
    for (int row = 1; row <= layout_.lastRow; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            drawCell(screen, row, column);
        }
    }
    placeCursor(screen);
}

// Draws what differs from the screen shown last; true when anything did.
bool CursesDisplay::drawChanges(const TextScreen& screen) {
    bool changed = false;
    if (screen.displayedBorder() != shown_->displayedBorder()) {
        paintMargin(screen.displayedBorder());
        changed = true;
    }
    for (int row = 1; row <= layout_.lastRow; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            if (!(screen.cell(row, column) == shown_->cell(row, column))) {
                drawCell(screen, row, column);
                changed = true;
            }
        }
    }
    if (changed || !sameCursor(screen, *shown_)) {
        placeCursor(screen);
        changed = true;
    }
    return changed;
}

void CursesDisplay::paintMargin(int border) {
    const CellStyle style = borderStyle(border, depth_);
    const int bottom = layout_.top + layout_.lastRow;
    const int right = layout_.left + TextScreen::columns;
    for (int y = 0; y < LINES; ++y) {
        for (int x = 0; x < COLS; ++x) {
            const bool inside = y >= layout_.top && y < bottom && x >= layout_.left && x < right;
            if (!inside) {
                putGlyph(y, x, U' ', style);
            }
        }
    }
}

void CursesDisplay::drawCell(const TextScreen& screen, int row, int column) {
    const Cell& cell = screen.cell(row, column);
    putGlyph(layout_.top + row - 1, layout_.left + column - 1, cp437Glyph(cell.code),
             styleOf(cell.attribute, depth_));
}

void CursesDisplay::placeCursor(const TextScreen& screen) {
    const CursorVisibility wanted = visibilityFor(screen, layout_);
    if (wanted != curses_->cursor) {
        curs_set(wanted);
        curses_->cursor = wanted;
    }
    leaveok(stdscr, wanted == hidden ? TRUE : FALSE);
    if (wanted != hidden) {
        wmove(stdscr, layout_.top + screen.cursorRow() - 1,
              layout_.left + screen.cursorColumn() - 1);
    }
}

void CursesDisplay::showEnlargeRequest() {
    werase(stdscr);
    curs_set(hidden);
    curses_->cursor = hidden;
    int row = 0;
    for (const std::string& line : wrapAtWords(enlargeRequest, COLS)) {
        mvwaddstr(stdscr, row++, 0, line.c_str());
    }
}

void CursesDisplay::update() {
    wrefresh(stdscr);
}

void CursesDisplay::takeTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    layout_ = layoutFor(LINES, COLS);
}

void CursesDisplay::resize() {
    if (closed_) {
        return;
    }
    takeTerminalSize();
    werase(stdscr);
    clearok(curscr, TRUE);
    if (shown_) {
        const TextScreen last = *shown_;
        shown_.reset();
        present(last);
    }
}

void CursesDisplay::suspend() {
    if (!closed_) {
        endwin();
    }
}

void CursesDisplay::resume() {
    if (closed_) {
        return;
    }
    reset_prog_mode();
    curses_->cursor = unknown;
    resize(); // the size may have changed while we were stopped
}

void CursesDisplay::closeWithoutTouching() {
    TerminalSignals::disarmCrashRestore();
    closed_ = true;
}

void CursesDisplay::bell() {
    if (!closed_) {
        beep();
    }
}

void CursesDisplay::close(const TextScreen& screen, RunEnding ending) {
    if (closed_) {
        return;
    }
    // Shown first in every case: a terminal without a full-screen mode of its own keeps what was
    // drawn last, which must be the cleared screen or the report.
    present(screen);
    curs_set(normal);
    endwin();
    TerminalSignals::disarmCrashRestore();
    closed_ = true;
    if (ending != RunEnding::orderly && hasAlternateScreen()) {
        const std::string transcript = screenTranscript(screen);
        std::fwrite(transcript.data(), 1, transcript.size(), stdout);
    }
    std::fflush(stdout);
}

} // namespace amort
