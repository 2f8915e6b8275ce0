#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the programs ask of the PDF drawing module (paper/drawing/), the one part of the
// programs that needs cairo and fontconfig: a shared object loaded only when a PDF is asked
// for (paper/PdfDrawingModule.h), so that a run that draws no PDF loads none of their
// libraries. Only plain values cross: a paper size, sheets of UTF-8 lines, bookmarks and the
// document's bytes through a sink.
//
// The module and the programs are built together and the module is refused unless it was built
// from this header: pdfDrawingInterfaceVersion goes up with every change of the classes below
// (a new function appends at the end of its class), so that a module left from another build is
// "Device Unavailable" instead of a call through the wrong table.

namespace amort {

inline constexpr int pdfDrawingInterfaceVersion = 3;

// A sheet size in PostScript points (1/72 inch).
struct Paper {
    double width = 0;
    double height = 0;

    bool operator==(const Paper&) const = default;
};

// Takes the document's bytes as they are made; false when they could not be written, which ends
// the document.
using PdfSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// One sheet as it is drawn: its lines from the top in UTF-8, each from the left margin, trailing
// blanks left out (an empty line draws nothing).
struct PdfSheet {
    std::vector<std::string> lines;
};

// An entry of the document's outline (the bookmarks a PDF reader lists beside the pages), in
// valid UTF-8: `title`, and under it `note` unless that is empty. It leads to the sheet numbered
// `sheet` (from 1, in the order the sheets were added), or nowhere when that is 0, for what has
// no sheet of its own.
struct PdfBookmark {
    std::string title;
    std::string note;
    int sheet = 0;
};

// One document being drawn, its pages written to the sink as they are added.
class PdfDrawing {
public:
    virtual ~PdfDrawing() = default;

    virtual void addSheet(const PdfSheet& sheet) = 0;
    // Writes the rest of the document; true when all of it reached the sink.
    virtual bool finish() = 0;
    // False once anything failed: the font is missing, the sink refused bytes, cairo failed.
    virtual bool ok() const = 0;
    // Entries come in the order they are added. One to a sheet not yet added leads nowhere.
    virtual void addBookmark(const PdfBookmark& bookmark) = 0;
    // Whether what failed was the memory (cairo found none left).
    virtual bool outOfMemory() const = 0;
};

// The module's drawing library: documents in DejaVu Sans Mono (embedded, as a subset), 80
// columns and 60 lines at 10 points on a 12-point line, centred on the paper.
class PdfDrawingLibrary {
public:
    // A document that fails (ok() false from the start) when the font cannot be found.
    virtual std::unique_ptr<PdfDrawing> startDocument(Paper paper, PdfSink sink) const = 0;
    virtual bool fontHasGlyph(char32_t codePoint) const = 0;

protected:
    ~PdfDrawingLibrary() = default;
};

// The one symbol the module exports, by this name: its library when `interfaceVersion` is the
// version it was built with, else null.
inline constexpr const char* pdfDrawingEntryPoint = "amortPdfDrawingLibrary";
extern "C" {
using PdfDrawingEntry = const PdfDrawingLibrary* (*)(int interfaceVersion);
}

} // namespace amort
