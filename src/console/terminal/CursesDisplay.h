#pragma once

#include "console/Terminal.h"
#include "console/screen/ScreenLayout.h"
#include "console/screen/TextScreen.h"
#include "console/terminal/TerminalColours.h"

#include <memory>
#include <optional>

namespace amort {

// The drawing half of the real terminal, over wide-character curses on standard input and
// output: the 25 x 80 cells as code page 437 glyphs in their colours, the cursor, the margin in
// the border colour, or a request to enlarge a terminal too small. It sends only what changed
// since the last present, and nothing at all when nothing did.
class CursesDisplay {
public:
    // Throws std::runtime_error when standard input and output are no usable terminal.
    CursesDisplay();
    ~CursesDisplay();
    CursesDisplay(const CursesDisplay&) = delete;
    CursesDisplay& operator=(const CursesDisplay&) = delete;

    void present(const TextScreen& screen);
    // The terminal changed size: take the new size and draw everything again.
    void resize();
    // Leaves full-screen mode for a suspension, and comes back to it with everything redrawn.
    void suspend();
    void resume();
    // The run ends while the terminal is another's (the program was suspended and is now in the
    // background): it was given back at the suspension, so nothing more is sent to it; a write
    // or a change of modes from the background would only stop the program again.
    void closeWithoutTouching();
    // Rings the terminal's bell.
    void bell();
    // The last act: leaves full-screen mode for good. After a fatal error or a break the screen
    // rows down to the cursor are written to the terminal's normal screen, where they stay
    // readable once the program has ended.
    void close(const TextScreen& screen, RunEnding ending);
    // Whether the terminal is too small and shows the request to enlarge it instead of the screen.
    bool asksToBeEnlarged() const { return !closed_ && !layout_.fits; }

private:
    struct Curses;
    std::unique_ptr<Curses> curses_;
    ColourDepth depth_ = ColourDepth::none;
    ScreenLayout layout_;
    // What the terminal shows now; empty when it must all be drawn again.
    std::optional<TextScreen> shown_;
    bool closed_ = false;

    void drawAll(const TextScreen& screen);
    bool drawChanges(const TextScreen& screen);
    void paintMargin(int border);
    void drawCell(const TextScreen& screen, int row, int column);
    void placeCursor(const TextScreen& screen);
    void showEnlargeRequest();
    void takeTerminalSize();
    void update();
};

} // namespace amort
