/*
 * Finds the shared library that draws PDFs, loads it at run time and hands out either what its
 * entry point returns or the reason there is nothing. The first call of pdfDrawing does the
 * loading and its result lasts for the process, so a file chosen after that call no longer changes
 * what is loaded.
 */
#include "paper/PdfDrawingModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef AMORT_PDF_DRAWING_FROM_PROGRAM
#error "the build gives the module's path from the program's folder"
#endif

namespace amort {

namespace {

constexpr const char* ownProgram = "/proc/self/exe";
constexpr const char* cannotLoad = "the PDF drawing module cannot be loaded: ";

std::string& chosenModuleFile() {
    static std::string file;
    return file;
}

// dlerror() names the file and what went wrong with it.
std::string lastLoaderError() {
    // dlerror clears the message as it returns it: a second call here would give null, so the
    // pointer is kept.
    const char* error = ::dlerror();
    return error == nullptr ? std::string("unknown error") : std::string(error);
}

LoadedPdfDrawing loadPdfDrawing() {
    const std::string file = pdfDrawingModuleFile();
    if (file.empty()) {
        return {nullptr, std::string(cannotLoad) + "the program's own path is unknown"};
    }
    // Never closed: documents drawn by it may live until the process ends.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions at load, so a missing one fails here and not in the
    // middle of a drawing.
    if (module == nullptr) {
        return {nullptr, cannotLoad + lastLoaderError()};
    }
    const auto entry = reinterpret_cast<PdfDrawingEntry>(::dlsym(module, pdfDrawingEntryPoint));
    if (entry == nullptr) {
        return {nullptr, cannotLoad + lastLoaderError()};
    }
    const PdfDrawingLibrary* library = entry(pdfDrawingInterfaceVersion);
    if (library == nullptr) {
        return {nullptr, cannotLoad + file + ": built for another version of the program"};
    }
    return {library, {}};
}

} // namespace

std::string pdfDrawingModuleFile() {
    if (!chosenModuleFile().empty()) {
        return chosenModuleFile();
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(ownProgram, error);
    if (error) {
        return {};
    }
    // From /opt/a/bin/x, a build value of ../lib/m.so gives /opt/a/lib/m.so.
    return (program.parent_path() / AMORT_PDF_DRAWING_FROM_PROGRAM).lexically_normal().string();
}

void choosePdfDrawingModuleFile(std::string file) {
    chosenModuleFile() = std::move(file);
}

const LoadedPdfDrawing& pdfDrawing() {
    // A failed load is kept too and is not tried again.
    static const LoadedPdfDrawing loaded = loadPdfDrawing();
    return loaded;
}

} // namespace amort
