#pragma once

#include "paper/PdfDrawing.h"

#include <string>

namespace amort {

// The PDF drawing module as this process found it: its library, or null and why not.
struct LoadedPdfDrawing {
    const PdfDrawingLibrary* library = nullptr;
    std::string problem; // "the PDF drawing module cannot be loaded: ..." when library is null
};

// The module, loaded on the first call (from any thread, once) and kept for the rest of the
// process. Only the programs' PDF printer and --format pdf call it, so no other run loads cairo.
const LoadedPdfDrawing& pdfDrawing();

// Where the module is looked for: beside the program, at the path from the program's folder to
// the package's library folder that the build fixed (<build>/bin/../lib/amort/pdf-drawing.so in
// the build tree, /usr/bin/../lib/<triplet>/amort/pdf-drawing.so installed).
std::string pdfDrawingModuleFile();

// The test and benchmark executables of the build tree live outside bin/: they name the module
// the build made before their first PDF (tests/support/pdf_drawing_module.cpp).
void choosePdfDrawingModuleFile(std::string file);

} // namespace amort
