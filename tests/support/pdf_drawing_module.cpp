// Linked into every test executable. The tests live in their folders of the build tree, not in
// bin/ beside the module's folder: they name the PDF drawing module that this build made, before
// any test runs.
#include "paper/PdfDrawingModule.h"

namespace {

const bool moduleChosen = [] {
    amort::choosePdfDrawingModuleFile(AMORT_PDF_DRAWING_MODULE);
    return true;
}();

} // namespace
