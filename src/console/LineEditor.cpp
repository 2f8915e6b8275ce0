/*
 * Runs one prompted entry as a loop of wait, translate and act: readLine takes a key from the
 * console, editorCode reduces it to one number, and act changes the text and the screen together
 * until Enter returns the line or a break throws. The typed text, the cursor index and a list of
 * screen places are kept in step, with one place more than there are characters. Edits measure the
 * width of the old tail before changing the text, then redraw from the change and blank what is
 * left over. Each write to the screen is followed by a scroll check, since wrapping at the bottom
 * moves places already recorded.
 */
#include "console/LineEditor.h"

#include "console/Console.h"
#include "console/RunEnd.h"

#include <algorithm>
#include <array>

namespace amort {

namespace {

// The codes the editor acts on: the ordinary keys' own codes and the codes it gives the extended
// keys it knows.
enum EditorCode : int {
    // An ordinary key that carries one of these codes acts just like the extended key mapped to
    // it: code 14 moves to the end as End does, and code 29 moves left.
    ctrlPgDnCode = 1,
    ctrlLeftCode = 2,
    breakCode = keyCodes::ctrlC,
    ctrlEndCode = 5,
    ctrlRightCode = 6,
    bellCode = 7,
    backspaceCode = keyCodes::backspace,
    tabCode = keyCodes::tab,
    lineFeedCode = 10,
    homeCode = 11,
    ctrlHomeCode = 12,
    enterCode = keyCodes::enter,
    endCode = 14,
    insCode = 18,
    escCode = keyCodes::esc,
    rightCode = 28,
    leftCode = 29,
    upCode = 30,
    downCode = 31,
    delCode = keyCodes::del,
};

struct ExtendedKey {
    std::uint8_t scan;
    int code;
};

// A scan code without an entry here becomes refusedKey and is answered with the refusal tones.
constexpr std::array<ExtendedKey, 14> extendedKeys{{
    {scanCodes::left, leftCode},
    {scanCodes::right, rightCode},
    {scanCodes::end, endCode},
    {scanCodes::ctrlEnd, ctrlEndCode},
    {scanCodes::insert, insCode},
    {scanCodes::del, delCode},
    {scanCodes::home, homeCode},
    {scanCodes::ctrlHome, ctrlHomeCode},
    {scanCodes::up, upCode},
    {scanCodes::down, downCode},
    {scanCodes::ctrlLeft, ctrlLeftCode},
    {scanCodes::ctrlRight, ctrlRightCode},
    {scanCodes::ctrlPageDown, ctrlPgDnCode},
    {scanCodes::altEnter, lineFeedCode},
}};

// Ctrl-PgDn's code 1 is not among them: it is typed like any other character.
constexpr std::array refusedCodes{ctrlLeftCode, ctrlRightCode, lineFeedCode, homeCode,
                                  ctrlHomeCode, upCode,        downCode};
// Backspace, Del, Tab and the refused keys are absent, so insert mode outlasts them.
constexpr std::array insertEndingCodes{ctrlEndCode, endCode,   escCode,  rightCode,
                                       leftCode,    enterCode, breakCode};

constexpr int tabWidth = 8;
constexpr int blank = ' ';
constexpr int lastScrollRow = 24;
const Real refusalTicks = Real::exact(1);
constexpr int firstRefusalHertz = 1000;
constexpr int secondRefusalHertz = 500;

template <class Codes> bool isOneOf(int code, const Codes& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

int placesTaken(int code) {
    return code == bellCode ? 0 : 1;
}

} // namespace

int editorCode(Key key) {
    if (!key.isExtended()) {
        return key.code;
    }
    const auto* found = std::find_if(extendedKeys.begin(), extendedKeys.end(),
                                     [&](const ExtendedKey& k) { return k.scan == key.scan; });
    return found == extendedKeys.end() ? refusedKey : found->code;
}

LineEditor::LineEditor(Console& console) : console_(console), screen_(console.screen()) {}

Text LineEditor::readLine() {
    text_.clear();
    index_ = 0;
    // The only place of an empty field is its end, where the first character will go.
    places_ = {screen_.cursor()};
    scrolls_ = screen_.scrollCount();
    setInsertMode(false);
    for (;;) {
        screen_.showCursor(true);
        const Key key = console_.readKey();
        // Hidden before the key is acted on, so both Enter and the break exception leave the
        // cursor hidden.
        screen_.showCursor(false);
        if (act(editorCode(key))) {
            return Text(text_);
        }
    }
}

bool LineEditor::act(int code) {
    // Comes before the dispatch so that Enter and a break also leave the normal cursor shape
    // behind.
    if (isOneOf(code, insertEndingCodes)) {
        setInsertMode(false);
    }
    if (code == refusedKey || isOneOf(code, refusedCodes)) {
        refuse();
        return false;
    }
    switch (code) {
    case enterCode:
        return true;
    case breakCode:
        throw BreakRequested{};
    case backspaceCode:
        eraseBefore();
        break;
    case delCode:
        eraseUnder();
        break;
    case leftCode:
        moveTo(std::max(index_ - 1, 0));
        break;
    case rightCode:
        moveTo(std::min(index_ + 1, static_cast<int>(text_.size())));
        break;
    case endCode:
        moveTo(static_cast<int>(text_.size()));
        break;
    case ctrlEndCode:
        dropToEnd();
        break;
    case escCode:
        startAgain();
        break;
    case insCode:
        setInsertMode(!insertMode_);
        break;
    case tabCode:
        typeTab();
        break;
    default:
        typeCharacter(code);
        break;
    }
    return false;
}

void LineEditor::typeCharacter(int code) {
    const int length = static_cast<int>(text_.size());
    const bool inserting = insertMode_ && index_ < length;
    // Only a key that would lengthen the text is refused at the limit; overwriting inside a full
    // line still works.
    if ((inserting || index_ == length) && length >= longestAnswer) {
        refuse();
        return;
    }
    // The places the old text took from the cursor on, less the one the echo takes now.
    const int oldTailWidth = widthFrom(index_) - placesTaken(code);
    bool tailMoves = inserting;
    const char typed = static_cast<char>(code);
    if (inserting) {
        text_.insert(text_.begin() + index_, typed);
    } else if (index_ < length) {
        // Overwriting moves the tail only when the widths differ. Typing code 7 over the b of
        // "abc" gives an old tail width of 2 - 0 = 2; the c alone now takes 1, so it is redrawn
        // one place to the left and one blank follows.
        tailMoves = placesTaken(static_cast<std::uint8_t>(text_[index_])) != placesTaken(code);
        text_[index_] = typed;
    } else {
        text_.push_back(typed);
    }
    // Makes room for the new end before the echo, since the place after the typed character is
    // stored below.
    places_.resize(text_.size() + 1);
    console_.putChar(code);
    followScrolls();
    ++index_;
    places_[index_] = screen_.cursor();
    if (tailMoves) {
        rewriteFrom(index_, oldTailWidth);
    }
    placeCursor(places_[index_]);
}

// Blanks up to the next column after a multiple of 8, each typed as a character.
void LineEditor::typeTab() {
    // At column 10 this gives 8 - 9 % 8 = 7 blanks, ending at column 17; at column 1 it gives a
    // full 8.
    const int count = tabWidth - (screen_.cursorColumn() - 1) % tabWidth;
    const int length = static_cast<int>(text_.size());
    // In overwrite mode only blanks running past the end add length. The check covers the whole
    // tab, so a refused one types nothing.
    const int newLength = insertMode_ ? length + count : std::max(length, index_ + count);
    if (newLength >= longestAnswer) {
        refuse();
        return;
    }
    for (int i = 0; i < count; ++i) {
        typeCharacter(blank);
    }
}

void LineEditor::eraseBefore() {
    if (index_ == 0) {
        return;
    }
    // Stepping back first turns Backspace into Del on the character to the left; the screen cursor
    // follows in the redraw.
    --index_;
    eraseUnder();
}

void LineEditor::eraseUnder() {
    if (index_ == static_cast<int>(text_.size())) {
        return;
    }
    // Must be measured before the erase, because the difference from the new width is the number
    // of places to blank.
    const int oldWidth = widthFrom(index_);
    text_.erase(text_.begin() + index_);
    rewriteFrom(index_, oldWidth);
    placeCursor(places_[index_]);
}

void LineEditor::dropToEnd() {
    const int oldWidth = widthFrom(index_);
    text_.resize(index_);
    rewriteFrom(index_, oldWidth);
    placeCursor(places_[index_]);
}

void LineEditor::startAgain() {
    // With the index at 0 the tail is the whole text, so everything is dropped and blanked.
    index_ = 0;
    dropToEnd();
}

void LineEditor::moveTo(int index) {
    index_ = index;
    placeCursor(places_[index_]);
}

void LineEditor::setInsertMode(bool on) {
    insertMode_ = on;
    screen_.setCursorShape(on ? CursorShape::insert : CursorShape::normal);
}

void LineEditor::refuse() {
    console_.playTone(firstRefusalHertz, refusalTicks);
    console_.playTone(secondRefusalHertz, refusalTicks);
}

int LineEditor::widthFrom(int index) const {
    int width = 0;
    for (auto i = static_cast<std::size_t>(index); i < text_.size(); ++i) {
        width += placesTaken(static_cast<std::uint8_t>(text_[i]));
    }
    return width;
}

// Redraws the text from `first` on at its place and blanks the places it no longer takes; the
// cursor is left after the blanks.
void LineEditor::rewriteFrom(int first, int oldWidth) {
    places_.resize(text_.size() + 1);
    placeCursor(places_[first]);
    for (auto i = static_cast<std::size_t>(first); i < text_.size(); ++i) {
        // Recorded before the character is written, so a code 7 shares its place with the
        // character after it.
        places_[i] = screen_.cursor();
        const auto code = static_cast<std::uint8_t>(text_[i]);
        if (placesTaken(code) > 0) {
            screen_.putChar(code);
            followScrolls();
        }
    }
    places_[text_.size()] = screen_.cursor();
    // The count is negative when the tail has grown, as after an insertion, and then nothing is
    // blanked.
    for (int freed = oldWidth - widthFrom(first); freed > 0; --freed) {
        screen_.putChar(blank);
        followScrolls();
    }
}

// A scroll of rows 1 to 24 moves the part of the field on those rows up with it.
void LineEditor::followScrolls() {
    const long scrolled = screen_.scrollCount() - scrolls_;
    scrolls_ = screen_.scrollCount();
    if (scrolled == 0) {
        return;
    }
    for (ScreenPosition& place : places_) {
        // Row 25 does not scroll, so places there stay. Rows may fall to 0 or below here; only
        // placeCursor limits them.
        if (place.row <= lastScrollRow) {
            place.row -= static_cast<int>(scrolled);
        }
    }
}

// A place scrolled off the top is shown at row 1, the nearest row left.
void LineEditor::placeCursor(const ScreenPosition& place) {
    screen_.moveCursor(std::max(place.row, 1), place.column);
}

} // namespace amort
