#include "paper/PdfDocument.h"

#include "console/screen/Cp437.h"

#include <algorithm>
#include <array>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cctype>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <string_view>

namespace amort {

namespace {

constexpr const char* fontFamily = "DejaVu Sans Mono";
constexpr const char* fontPattern = "DejaVu Sans Mono:style=Book";
// 80 columns of a 10-point monospace font (0.6 em a column) are 482 points, 60 lines of 12 points
// 720: with margins of half an inch and more on both papers.
constexpr double fontSize = 10;
constexpr double lineHeight = 12;
constexpr double blockHeight = lineHeight * PrintedPages::linesPerPage;

struct NamedPaper {
    std::string_view name;
    Paper paper;
};
constexpr std::array<NamedPaper, 2> papers = {{{"a4", a4Paper}, {"letter", letterPaper}}};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The first word of the file that is not in a comment; empty when there is none.
std::string firstWordOf(const std::string& path) {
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
    return paperNamed(firstWordOf(systemPaperFile)).value_or(a4Paper);
}

struct PdfDocument::Drawing {
    PdfSink sink;
    Paper paper;
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    double left = 0;
    double baseline = 0; // of the first line
    // cairo ends a document it is not done with when it is destroyed: a document left unfinished
    // must write nothing more.
    bool discarded = false;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        Drawing& drawing = *static_cast<Drawing*>(closure);
        if (drawing.discarded) {
            return CAIRO_STATUS_SUCCESS;
        }
        return drawing.sink(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    ~Drawing() {
        discarded = true;
        if (context != nullptr) {
            cairo_destroy(context);
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

PdfDocument::PdfDocument(Paper paper, PdfSink sink) : drawing_(std::make_unique<Drawing>()) {
    drawing_->sink = std::move(sink);
    drawing_->paper = paper;
    FcPattern* font = matchPdfFont();
    if (font == nullptr) {
        return;
    }
    drawing_->surface = cairo_pdf_surface_create_for_stream(Drawing::write, drawing_.get(),
                                                            paper.width, paper.height);
    cairo_pdf_surface_set_metadata(drawing_->surface, CAIRO_PDF_METADATA_CREATOR, "amort");
    drawing_->context = cairo_create(drawing_->surface);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font);
    FcPatternDestroy(font);
    cairo_set_font_face(drawing_->context, face);
    cairo_font_face_destroy(face);
    cairo_set_font_size(drawing_->context, fontSize);

    cairo_font_extents_t extents{};
    cairo_font_extents(drawing_->context, &extents);
    const double blockWidth = extents.max_x_advance * PrintedPages::columnsPerLine;
    drawing_->left = (paper.width - blockWidth) / 2;
    drawing_->baseline = (paper.height - blockHeight) / 2 + extents.ascent;
}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::ok() const {
    return drawing_->context != nullptr &&
           cairo_surface_status(drawing_->surface) == CAIRO_STATUS_SUCCESS &&
           cairo_status(drawing_->context) == CAIRO_STATUS_SUCCESS;
}

void PdfDocument::addPage(const PrintedPage& page) {
    if (!ok()) {
        return;
    }
    cairo_t* context = drawing_->context;
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
        const std::string& line = page.lines[row];
        const std::size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos) {
            continue;
        }
        const std::string glyphs = cp437ToUtf8(std::string_view(line).substr(0, end + 1));
        cairo_move_to(context, drawing_->left,
                      drawing_->baseline + lineHeight * static_cast<double>(row));
        cairo_show_text(context, glyphs.c_str());
    }
    cairo_show_page(context);
}

bool PdfDocument::finish() {
    if (drawing_->surface == nullptr) {
        return false;
    }
    cairo_surface_finish(drawing_->surface);
    return ok();
}

bool writePdf(const std::vector<PrintedPage>& pages, Paper paper, const PdfSink& sink) {
    PdfDocument document(paper, sink);
    for (const PrintedPage& page : pages) {
        document.addPage(page);
    }
    return document.finish();
}

bool pdfFontHasGlyph(char32_t codePoint) {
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

} // namespace amort
