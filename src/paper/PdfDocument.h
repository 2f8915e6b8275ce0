#pragma once

#include "paper/PdfDrawing.h"
#include "paper/PdfWriteBuffer.h"
#include "paper/PrintedPages.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace amort {

inline constexpr Paper a4Paper{595.2756, 841.8898}; // 210 x 297 mm
inline constexpr Paper letterPaper{612, 792};       // 8.5 x 11 in

// The paper by its name, "a4" or "letter" (any case); nothing for another name.
std::optional<Paper> paperNamed(std::string_view name);
// The paper of the setting AMORT_PAPER (its value, or null when unset) when it names one, else the
// system's paper, the first word of `systemPaperFile` (the /etc/papersize convention, "#" starting
// a comment), else A4.
Paper choosePaper(const char* setting, const std::string& systemPaperFile = "/etc/papersize");

// A PDF of printed sheets, drawn by the PDF drawing module (paper/PdfDrawing.h), every code page
// 437 code as its glyph. Pages go to the sink as they are added, gathered into writes of 64 kB
// (paper/PdfWriteBuffer.h), so a long document is not kept and costs few system calls; flush()
// hands over what is held at once. A document that goes away unfinished still hands over the
// bytes drawn until then, as if they had gone out one by one, and nothing more.
class PdfDocument {
public:
    // Fails (ok() false) when the drawing module cannot be loaded (unavailable() says why) or the
    // font cannot be found.
    PdfDocument(Paper paper, PdfSink sink);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void addPage(const PrintedPage& page);
    // An outline entry that leads to the page added next (or nowhere, as the bookmark says).
    void addBookmark(const PdfBookmark& bookmark);
    // Hands every byte drawn so far to the sink; true when all of them reached it.
    bool flush();
    // Writes the rest of the document; true when all of it reached the sink.
    bool finish();
    bool ok() const;
    // Whether the drawing failed for want of memory.
    bool outOfMemory() const;
    // Why the drawing module is missing; empty when it was loaded.
    const std::string& unavailable() const;

private:
    PdfWriteBuffer buffer_;
    std::unique_ptr<PdfDrawing> drawing_;
};

// A whole document at once: true when all of it reached the sink.
bool writePdf(const std::vector<PrintedPage>& pages, Paper paper, const PdfSink& sink);

// Whether the PDF font has a glyph for `codePoint` (false without the drawing module).
bool pdfFontHasGlyph(char32_t codePoint);

} // namespace amort
