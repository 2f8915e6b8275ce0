/*
 * Picks a paper size and turns printed pages into a PDF. Each page is converted to UTF-8 lines and
 * given to the drawing, whose output bytes come back through a callback into the write buffer and
 * go from there to the caller's sink. Without the drawing module there is no drawing: pages and
 * bookmarks are then ignored, and the failure shows in ok() and finish().
 */
#include "paper/PdfDocument.h"

#include "console/screen/Cp437.h"
#include "paper/PdfDrawingModule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>
#include <utility>

namespace amort {

namespace {

struct NamedPaper {
    std::string_view name;
    Paper paper;
};
constexpr std::array<NamedPaper, 2> papers = {{{"a4", a4Paper}, {"letter", letterPaper}}};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The first word of the file that is not in a comment; empty when there is none.
std::string firstWordOf(const std::string& path) {
    // A file that cannot be opened yields no lines, so it counts as empty. A line such as "  a4 #
    // tray" is cut at "#" and gives "a4"; when the word runs to the line's end, npos - start is
    // still large enough for substr to take the rest.
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        line = line.substr(0, line.find('#'));
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start != std::string::npos) {
            return line.substr(start, line.find_first_of(" \t\r", start) - start);
        }
    }
    return {};
}

// The sheet's codes as the glyphs they print, the blanks after the last one left out.
PdfSheet sheetOf(const PrintedPage& page) {
    PdfSheet sheet;
    sheet.lines.reserve(page.lines.size());
    for (const std::string& line : page.lines) {
        const std::size_t end = line.find_last_not_of(' ');
        sheet.lines.push_back(end == std::string::npos
                                  ? std::string()
                                  : cp437ToUtf8(std::string_view(line).substr(0, end + 1)));
    }
    return sheet;
}

} // namespace

std::optional<Paper> paperNamed(std::string_view name) {
    const std::string lower = lowerCase(name);
    for (const NamedPaper& named : papers) {
        if (named.name == lower) {
            return named.paper;
        }
    }
    return std::nullopt;
}

Paper choosePaper(const char* setting, const std::string& systemPaperFile) {
    if (setting != nullptr) {
        if (const std::optional<Paper> paper = paperNamed(setting)) {
            return *paper;
        }
    }
    // An empty or unknown word matches no entry, which leads to A4.
    return paperNamed(firstWordOf(systemPaperFile)).value_or(a4Paper);
}

// The callback keeps this, so the object must stay at its address, which the deleted copy
// operations ensure. buffer_ is declared before drawing_ and so already exists if drawing starts
// at once.
PdfDocument::PdfDocument(Paper paper, PdfSink sink) : buffer_(std::move(sink)) {
    if (const PdfDrawingLibrary* library = pdfDrawing().library) {
        drawing_ =
            library->startDocument(paper, [this](const unsigned char* data, std::size_t size) {
                return buffer_.write(data, size);
            });
    }
}

PdfDocument::~PdfDocument() {
    // The drawing goes first, while the buffer its callback writes to is still alive; the flush
    // then hands over what is held.
    drawing_.reset();
    buffer_.flush();
}

bool PdfDocument::ok() const {
    return drawing_ != nullptr && drawing_->ok();
}

bool PdfDocument::outOfMemory() const {
    return drawing_ != nullptr && drawing_->outOfMemory();
}

const std::string& PdfDocument::unavailable() const {
    return pdfDrawing().problem;
}

void PdfDocument::addPage(const PrintedPage& page) {
    if (ok()) {
        drawing_->addSheet(sheetOf(page));
    }
}

void PdfDocument::addBookmark(const PdfBookmark& bookmark) {
    if (ok()) {
        drawing_->addBookmark(bookmark);
    }
}

bool PdfDocument::flush() {
    return buffer_.flush();
}

bool PdfDocument::finish() {
    const bool finished = drawing_ != nullptr && drawing_->finish();
    // Finishing comes before the flush because it still adds bytes to the buffer. The flush stands
    // first in the condition so that held bytes go out even when the drawing failed.
    return buffer_.flush() && finished;
}

bool writePdf(const std::vector<PrintedPage>& pages, Paper paper, const PdfSink& sink) {
    PdfDocument document(paper, sink);
    for (const PrintedPage& page : pages) {
        document.addPage(page);
    }
    return document.finish();
}

bool pdfFontHasGlyph(char32_t codePoint) {
    const PdfDrawingLibrary* library = pdfDrawing().library;
    return library != nullptr && library->fontHasGlyph(codePoint);
}

} // namespace amort
