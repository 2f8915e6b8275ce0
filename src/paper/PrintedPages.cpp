#include "paper/PrintedPages.h"

#include "console/screen/ControlCodes.h"

namespace amort {

namespace {

using controlCodes::carriageReturn;
using controlCodes::escape;
using controlCodes::firstPrintable;
using controlCodes::formFeed;
constexpr char blank = ' ';

} // namespace

void PrintedPages::take(std::uint8_t byte) {
    if (commandByte_) {
        commandByte_ = false;
        return;
    }
    switch (byte) {
    case escape:
        commandByte_ = true;
        return;
    case formFeed:
        feedSheet();
        return;
    case carriageReturn:
        startIfNeeded();
        column_ = 0;
        return;
    case controlCodes::lineFeed:
        startIfNeeded();
        lineFeed();
        return;
    default:
        if (byte >= firstPrintable) {
            print(byte);
        }
    }
}

void PrintedPages::endJob() {
    if (started_) {
        feedSheet();
    }
}

std::vector<PrintedPage> PrintedPages::pages() const {
    std::vector<PrintedPage> all = finished_;
    if (started_) {
        all.push_back(current_);
    }
    return all;
}

std::vector<PrintedPage> PrintedPages::takeFinishedPages() {
    std::vector<PrintedPage> taken;
    taken.swap(finished_);
    return taken;
}

void PrintedPages::startIfNeeded() {
    started_ = true;
}

// A form feed ejects the sheet in progress, even one with nothing on it.
void PrintedPages::feedSheet() {
    finished_.push_back(std::move(current_));
    current_ = {};
    started_ = false;
    line_ = 0;
    column_ = 0;
}

void PrintedPages::lineFeed() {
    ++line_;
}

// Line feeds beyond the last line move on to the next sheet only when something is printed
// there: the line end of a full sheet's last line does not start a sheet of its own.
void PrintedPages::turnSheetIfPast() {
    while (line_ >= linesPerPage) {
        const std::size_t line = line_ - linesPerPage;
        const std::size_t column = column_;
        feedSheet();
        started_ = true;
        line_ = line;
        column_ = column;
    }
}

void PrintedPages::print(std::uint8_t code) {
    startIfNeeded();
    if (column_ == columnsPerLine) {
        column_ = 0;
        lineFeed();
    }
    turnSheetIfPast();
    if (current_.lines.size() <= line_) {
        current_.lines.resize(line_ + 1);
    }
    std::string& text = current_.lines[line_];
    if (text.size() <= column_) {
        text.resize(column_ + 1, blank);
    }
    text[column_] = static_cast<char>(code);
    ++column_;
}

} // namespace amort
