#pragma once

#include "paper/PrintedPages.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

// A sheet size in PostScript points (1/72 inch).
struct Paper {
    double width = 0;
    double height = 0;

    bool operator==(const Paper&) const = default;
};

inline constexpr Paper a4Paper{595.2756, 841.8898}; // 210 x 297 mm
inline constexpr Paper letterPaper{612, 792};       // 8.5 x 11 in

// The paper by its name, "a4" or "letter" (any case); nothing for another name.
std::optional<Paper> paperNamed(std::string_view name);
// The paper of the setting AMORT_PAPER (its value, or null when unset) when it names one, else the
// system's paper, the first word of `systemPaperFile` (the /etc/papersize convention, "#" starting
// a comment), else A4.
Paper choosePaper(const char* setting, const std::string& systemPaperFile = "/etc/papersize");

// Takes the document's bytes as they are made; false when they could not be written, which ends
// the document.
using PdfSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// A PDF of printed sheets, drawn by cairo in DejaVu Sans Mono (embedded, as a subset): 80 columns
// and 60 lines at 10 points on a 12-point line, centred on the paper, every code page 437 code as
// its glyph. Pages are written to the sink as they are added, so a long document is not kept.
class PdfDocument {
public:
    // Fails (ok() false) when the font cannot be found.
    PdfDocument(Paper paper, PdfSink sink);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void addPage(const PrintedPage& page);
    // Writes the rest of the document; true when all of it reached the sink.
    bool finish();
    bool ok() const;

private:
    struct Drawing;
    std::unique_ptr<Drawing> drawing_;
};

// A whole document at once: true when all of it reached the sink.
bool writePdf(const std::vector<PrintedPage>& pages, Paper paper, const PdfSink& sink);

// Whether the PDF font has a glyph for `codePoint`.
bool pdfFontHasGlyph(char32_t codePoint);

} // namespace amort
