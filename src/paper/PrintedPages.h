#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace amort {

// One sheet of paper: its lines from the top, each the code page 437 codes printed on it from the
// left margin (blanks where nothing was printed).
struct PrintedPage {
    std::vector<std::string> lines;

    bool operator==(const PrintedPage&) const = default;
};

// What a line printer puts on paper from the printer byte stream, sheet by sheet, as a print
// system's text filter lays it out: ESC and the byte after it are commands, not print, and are
// dropped; carriage return goes back to the left margin and line feed down one line; a form feed
// ends the sheet; a line beyond the sheet's last one, and a character beyond its last column,
// carry on as paper does (the next sheet; the next line). Other control codes print nothing.
class PrintedPages {
public:
    static constexpr int linesPerPage = 60;
    static constexpr int columnsPerLine = 80;

    void take(std::uint8_t byte);
    // The end of a print job: the next job starts on a sheet of its own, as a spooler's jobs do.
    // Nothing happens at the top of a sheet that nothing has been printed on yet.
    void endJob();

    // Every sheet so far, the one in progress last (when anything is on it).
    std::vector<PrintedPage> pages() const;
    // The finished sheets, taken out: a long stream need not be kept whole.
    std::vector<PrintedPage> takeFinishedPages();
    bool empty() const { return finished_.empty() && !started_; }

private:
    void startIfNeeded();
    void feedSheet();
    void lineFeed();
    void turnSheetIfPast();
    void print(std::uint8_t code);

    std::vector<PrintedPage> finished_;
    PrintedPage current_;
    bool started_ = false;     // something has been printed or fed on the current sheet
    bool commandByte_ = false; // the byte after ESC
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

} // namespace amort
