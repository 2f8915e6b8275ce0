#include "paper/PdfDrawingModule.h"

#include <utility>

namespace amort {

// The drawing needs cairo and fontconfig, which the Windows build has no copy of: the programs
// refuse a PDF with this reason, as a Linux build whose module is missing does with its own.
const LoadedPdfDrawing& pdfDrawing() {
    static const LoadedPdfDrawing none{
        nullptr, "the PDF drawing module cannot be loaded: the Windows programs have none (there "
                 "is no cairo for them)"};
    return none;
}

std::string pdfDrawingModuleFile() {
    return {};
}

void choosePdfDrawingModuleFile(std::string /*file*/) {}

} // namespace amort
