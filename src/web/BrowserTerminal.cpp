#include "web/BrowserTerminal.h"

#include "console/browser/BrowserKeys.h"
#include "console/browser/BrowserScreen.h"

#include <chrono>
#include <deque>
#include <emscripten.h>
#include <optional>
#include <string>

// The page's side (page.js, Module.amortPage): each call below is one of its methods.
// NOLINTBEGIN: the JavaScript bodies are not C++.
EM_JS(void, pageWrite, (const char* bytes, int length),
      { Module.amortPage.write(HEAPU8.slice(bytes, bytes + length)); });
EM_JS(void, pageSetBorder, (const char* css), { Module.amortPage.setBorder(UTF8ToString(css)); });
EM_JS(void, pageStartTone, (int hertz), { Module.amortPage.startTone(hertz); });
EM_JS(void, pageStopTone, (), { Module.amortPage.stopTone(); });
EM_JS(double, pageNow, (), { return performance.now(); });
// Returns to the browser until a key event arrives or `milliseconds` have passed.
EM_ASYNC_JS(void, pageWait, (double milliseconds), { await Module.amortPage.wait(milliseconds); });
// NOLINTEND

namespace amort {

namespace {

using Micros = Terminal::Micros;

// What the page's key events leave for the program: the keys in order, the pending break and
// the last state of Caps Lock the browser reported.
struct PageInput {
    std::deque<Key> keys;
    bool breakPending = false;
    bool capsLock = false;
};

PageInput& pageInput() {
    static PageInput input;
    return input;
}

Micros sinceStart(double startMilliseconds) {
    const double milliseconds = pageNow() - startMilliseconds;
    return std::chrono::duration_cast<Micros>(
        std::chrono::duration<double, std::milli>(milliseconds));
}

class PageTerminal final : public Terminal {
public:
    PageTerminal() : start_(pageNow()) { pageInput() = PageInput{}; }

    void present(const TextScreen& screen) override {
        const std::string output = screenUpdate(shown_ ? &*shown_ : nullptr, screen);
        if (!output.empty()) {
            pageWrite(output.data(), static_cast<int>(output.size()));
        }
        const int border = screen.displayedBorder() % 16;
        if (border != shownBorder_) {
            pageSetBorder(cssColour(pcColour(border)).c_str());
            shownBorder_ = border;
        }
        shown_ = screen;
    }

    std::optional<Key> nextKey(Micros timeout) override {
        PageInput& input = pageInput();
        if (input.keys.empty() && !input.breakPending && timeout > Micros{0}) {
            pageWait(static_cast<double>(timeout.count()) / microsPerMilli);
        }
        if (input.keys.empty() || input.breakPending) {
            return std::nullopt;
        }
        const Key key = input.keys.front();
        input.keys.pop_front();
        return key;
    }

    bool capsLockOn() override { return pageInput().capsLock; }
    Micros now() override { return sinceStart(start_); }

    void waitUntil(Micros time) override {
        for (Micros left = time - now(); left > Micros{0} && !pageInput().breakPending;
             left = time - now()) {
            pageWait(static_cast<double>(left.count()) / microsPerMilli);
        }
    }

    void startTone(int hertz) override { pageStartTone(hertz); }
    void stopTone() override { pageStopTone(); }
    bool breakPending() override { return pageInput().breakPending; }
    void clearBreak() override { pageInput().breakPending = false; }
    CivilDate today() override { return localDate(); }

    void finish(const TextScreen& screen, RunEnding /*ending*/) override {
        pageStopTone();
        present(screen);
    }

private:
    static constexpr double microsPerMilli = 1000.0;

    double start_;
    std::optional<TextScreen> shown_;
    int shownBorder_ = -1;
};

// The modifier bits page.js passes with a key event.
enum ModifierBit { shiftBit = 1, ctrlBit = 2, altBit = 4, capsLockBit = 8 };

} // namespace

std::unique_ptr<Terminal> openBrowserTerminal() {
    return std::make_unique<PageTerminal>();
}

} // namespace amort

// A key event of the page: `name` is KeyboardEvent.key when it names a key, empty when the key is
// the one character `character`. Returns 1 when the program takes the key (the page then keeps
// the browser from acting on it), 0 otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE int amortKeyEvent(const char* name, int character, int modifiers) {
    using namespace amort;
    PageInput& input = pageInput();
    input.capsLock = (modifiers & capsLockBit) != 0;
    const KeyPress press =
        pcKeyOf(BrowserKeyEvent{name, static_cast<char32_t>(character), (modifiers & shiftBit) != 0,
                                (modifiers & ctrlBit) != 0, (modifiers & altBit) != 0});
    switch (press.kind) {
    case KeyPressKind::key:
        input.keys.push_back(press.key);
        return 1;
    case KeyPressKind::breakIn:
        input.breakPending = true;
        return 1;
    case KeyPressKind::none:
        return 0;
    }
    return 0;
}

// Caps Lock as another event reported it (a key release, a click).
extern "C" EMSCRIPTEN_KEEPALIVE void amortCapsLock(int on) {
    amort::pageInput().capsLock = on != 0;
}
