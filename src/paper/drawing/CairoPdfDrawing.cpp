// The PDF drawing module: cairo's PDF surface draws, the font comes through fontconfig and
// FreeType. Built as a shared object of its own and loaded by the programs only when a PDF is
// asked for (paper/PdfDrawingModule.cpp); it exports nothing but its entry point.
#include "paper/PdfDrawing.h"
#include "paper/PrintedPages.h"

#include <array>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <string_view>
#include <utility>

namespace amort {

namespace {

constexpr const char* fontFamily = "DejaVu Sans Mono";
constexpr const char* fontPattern = "DejaVu Sans Mono:style=Book";
// 80 columns of a 10-point monospace font (0.6 em a column) are 482 points, 60 lines of 12 points
// 720: with margins of half an inch and more on both papers.
constexpr double fontSize = 10;
constexpr double lineHeight = 12;
constexpr double blockHeight = lineHeight * PrintedPages::linesPerPage;

// The PDF font as fontconfig finds it; null when what it finds is another family (the font is
// not installed).
FcPattern* matchPdfFont() {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(fontPattern));
    if (wanted == nullptr) {
        return nullptr;
    }
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    FcChar8* family = nullptr;
    if (found != nullptr &&
        (FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
         std::string_view(reinterpret_cast<const char*>(family)) != fontFamily)) {
        FcPatternDestroy(found);
        found = nullptr;
    }
    return found;
}

// cairo compresses every page's content stream with a deflate state of its own, some 270 kB that
// it takes at the start of the page and frees at its end. glibc gives free memory at the top of a
// heap back to the system once it passes 128 kB, and the next page takes it back a page fault at
// a time: for a batch of short loans that was most of the run's system time. A megabyte may stay
// free at hand instead: the state of a few pages. (Set, the threshold stays fixed where glibc
// would have moved it, as does the size above which a block gets a mapping of its own.)
constexpr int freeMemoryKept = 1024 * 1024;

class CairoPdfDrawing : public PdfDrawing {
public:
    CairoPdfDrawing(Paper paper, PdfSink sink) : sink_(std::move(sink)) {
        FcPattern* font = matchPdfFont();
        if (font == nullptr) {
            return;
        }
        surface_ = cairo_pdf_surface_create_for_stream(write, this, paper.width, paper.height);
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "amort");
        context_ = cairo_create(surface_);
        cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font);
        FcPatternDestroy(font);
        cairo_set_font_face(context_, face);
        cairo_font_face_destroy(face);
        cairo_set_font_size(context_, fontSize);

        cairo_font_extents_t extents{};
        cairo_font_extents(context_, &extents);
        const double blockWidth = extents.max_x_advance * PrintedPages::columnsPerLine;
        left_ = (paper.width - blockWidth) / 2;
        baseline_ = (paper.height - blockHeight) / 2 + extents.ascent;
    }

    // cairo ends a document it is not done with when it is destroyed: a document left unfinished
    // must write nothing more.
    ~CairoPdfDrawing() override {
        discarded_ = true;
        if (context_ != nullptr) {
            cairo_destroy(context_);
        }
        if (surface_ != nullptr) {
            cairo_surface_destroy(surface_);
        }
    }
    CairoPdfDrawing(const CairoPdfDrawing&) = delete;
    CairoPdfDrawing& operator=(const CairoPdfDrawing&) = delete;

    void addSheet(const PdfSheet& sheet) override {
        if (!ok()) {
            return;
        }
        for (std::size_t row = 0; row < sheet.lines.size(); ++row) {
            if (sheet.lines[row].empty()) {
                continue;
            }
            cairo_move_to(context_, left_, baseline_ + lineHeight * static_cast<double>(row));
            cairo_show_text(context_, sheet.lines[row].c_str());
        }
        cairo_show_page(context_);
        ++sheets_;
    }

    bool finish() override {
        if (surface_ == nullptr) {
            return false;
        }
        cairo_surface_finish(surface_);
        return ok();
    }

    bool ok() const override {
        return context_ != nullptr && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
               cairo_status(context_) == CAIRO_STATUS_SUCCESS;
    }

    bool outOfMemory() const override {
        return (surface_ != nullptr && cairo_surface_status(surface_) == CAIRO_STATUS_NO_MEMORY) ||
               (context_ != nullptr && cairo_status(context_) == CAIRO_STATUS_NO_MEMORY);
    }

    // cairo writes a title as a PDF string of its own making (UTF-16 when it holds anything but
    // printable ASCII, parentheses and backslashes included), so no title reaches the document's
    // syntax. It checks every entry's page when it ends the document, where one beyond the last
    // sheet would fail the whole document: such an entry leads nowhere.
    void addBookmark(const PdfBookmark& bookmark) override {
        if (!ok()) {
            return;
        }
        // Not std::to_string: its digit table would be one more symbol the module exports.
        std::array<char, sizeof "page=-2147483648"> link{};
        if (bookmark.sheet >= 1 && bookmark.sheet <= sheets_) {
            std::snprintf(link.data(), link.size(), "page=%d", bookmark.sheet);
        }
        const int entry = cairo_pdf_surface_add_outline(
            surface_, CAIRO_PDF_OUTLINE_ROOT, bookmark.title.c_str(), link.data(),
            bookmark.note.empty() ? cairo_pdf_outline_flags_t{} : CAIRO_PDF_OUTLINE_FLAG_OPEN);
        if (!bookmark.note.empty()) {
            cairo_pdf_surface_add_outline(surface_, entry, bookmark.note.c_str(), link.data(),
                                          cairo_pdf_outline_flags_t{});
        }
    }

private:
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        CairoPdfDrawing& drawing = *static_cast<CairoPdfDrawing*>(closure);
        if (drawing.discarded_) {
            return CAIRO_STATUS_SUCCESS;
        }
        return drawing.sink_(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    PdfSink sink_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
    double left_ = 0;
    double baseline_ = 0; // of the first line
    bool discarded_ = false;
    int sheets_ = 0; // drawn so far
};

class CairoPdfDrawingLibrary : public PdfDrawingLibrary {
public:
    std::unique_ptr<PdfDrawing> startDocument(Paper paper, PdfSink sink) const override {
        ::mallopt(M_TRIM_THRESHOLD, freeMemoryKept);
        return std::make_unique<CairoPdfDrawing>(paper, std::move(sink));
    }

    bool fontHasGlyph(char32_t codePoint) const override {
        FcPattern* font = matchPdfFont();
        if (font == nullptr) {
            return false;
        }
        FcCharSet* characters = nullptr;
        const bool has = FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
                         FcCharSetHasChar(characters, codePoint) != 0;
        FcPatternDestroy(font);
        return has;
    }
};

const CairoPdfDrawingLibrary library;

} // namespace

} // namespace amort

// The entry point the programs look up by name (amort::pdfDrawingEntryPoint).
extern "C" __attribute__((visibility("default"))) const amort::PdfDrawingLibrary*
amortPdfDrawingLibrary(int interfaceVersion) {
    return interfaceVersion == amort::pdfDrawingInterfaceVersion ? &amort::library : nullptr;
}
