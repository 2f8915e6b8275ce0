// The PDF drawing is a module of its own, loaded only for a PDF: the programs link none of its
// libraries, and without the module they still run and say why they cannot draw a PDF.
#include "support/printer_test_support.h"
#include "support/program_tmux_session.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;

// The programs as built, not as installed; the fixture below copies them from here.
const std::vector<const char*> programs = {AMORT_PROGRAM_AMORT, AMORT_PROGRAM_AMORT_SCHEDULE};
// The libraries that the drawing brings in, directly or through cairo.
const std::vector<const char*> drawingLibraries = {"libcairo",  "libfontconfig", "libfreetype",
                                                   "libpixman", "libpng",        "libX11",
                                                   "libxcb",    "libbrotli"};

TEST(PdfDrawingModule, NoProgramLoadsTheDrawingLibrariesAtStart) {
    for (const char* program : programs) {
        // ldd also lists the libraries that other libraries bring in, so an indirect link to the
        // drawing is caught too.
        const CommandResult libraries = runCommand({"ldd", program});
        ASSERT_EQ(libraries.status, 0) << program << libraries.errors;
        // Shows that ldd gave a real list, without which finding none of the drawing libraries
        // would prove nothing.
        EXPECT_NE(libraries.output.find("libc.so"), std::string::npos) << libraries.output;
        for (const char* library : drawingLibraries) {
            // The names have no version, so libpng also matches a file such as libpng16.so.16.
            EXPECT_EQ(libraries.output.find(library), std::string::npos)
                << program << " loads " << library << ":\n"
                << libraries.output;
        }
    }
}

TEST(PdfDrawingModule, ExportsItsEntryPointAlone) {
    // Lists the names that the module defines in its dynamic symbol table, one on a line. The
    // exact comparison below fails both when the entry point is renamed and when a further symbol
    // becomes visible.
    const CommandResult symbols = runCommand(
        {"nm", "-D", "--defined-only", "--format=just-symbols", AMORT_PDF_DRAWING_MODULE});
    ASSERT_EQ(symbols.status, 0) << symbols.errors;
    EXPECT_EQ(symbols.output, "amortPdfDrawingLibrary\n");
}

// The programs copied into a bin/ of their own, with no module where they look for it.
class WithoutPdfDrawing : public testing::Test {
protected:
    void SetUp() override {
        // Made first, because copy_file does not create missing folders.
        fs::create_directories(folder_ / "bin");
        for (const char* program : programs) {
            fs::copy_file(program, folder_.path() / "bin" / fs::path(program).filename());
        }
    }

    std::string program(const std::string& name) const {
        return (folder_.path() / "bin" / name).string();
    }
    // The folder beside bin where the programs look, which the fixture never creates. It serves as
    // the start of the path expected in the messages; the file name is checked separately.
    std::string missingModule() const { return (folder_.path() / "lib").string(); }

    ScratchFolder folder_;
};

TEST_F(WithoutPdfDrawing, ScheduleWritesTablesButRefusesAPdfBeforeWritingAnything) {
    // Without the module, a format that draws nothing must work as usual.
    const CommandResult table = runCommand({program("amort-schedule"), "1000", ".12", "1", "1"});
    EXPECT_EQ(table.status, 0) << table.errors;
    EXPECT_EQ(linesOf(table.output).size(), 17U) << table.output;

    // The shell is there for the redirection, which gives the program a file as its standard
    // output.
    const CommandResult pdf = runCommand(
        {"sh", "-c", program("amort-schedule") + " --format pdf 1000 .12 1 1 1986 > out.pdf"});
    EXPECT_EQ(pdf.status, 3);
    EXPECT_TRUE(pdf.errors.starts_with(
        "amort-schedule: --format pdf: the PDF drawing module cannot be loaded: " +
        missingModule()))
        << pdf.errors;
    // This part is the dynamic loader's own reason, passed on by the program after the path.
    EXPECT_NE(pdf.errors.find("pdf-drawing.so: cannot open shared object file"), std::string::npos)
        << pdf.errors;
}

TEST_F(WithoutPdfDrawing, AmortPrintingToAPdfIsDeviceUnavailableWithTheReason) {
    if (!tmuxInstalled()) {
        GTEST_SKIP() << whyNoTmux();
    }
    // The setting sends the printout to a PDF file, so the module is first needed when the last
    // question is answered with Y.
    TmuxSession session(program("amort"), {"AMORT_PRINTER=pdf:" + (folder_ / "out.pdf").string()});
    ASSERT_TRUE(session.started());
    const std::vector<std::pair<const char*, const char*>> answers = {
        {"Are you using a color monitor ? (Y/N)", "Y"},
        {"PRESS <ANY KEY> TO CONTINUE", ""},
        {"ENTER AMOUNT OF LOAN ->", "1000"},
        {"ENTER ANNUAL INTEREST RATE ->", ".12"},
        {"ENTER TERM IN YEARS ->", "1"},
        {"MONTH OF FIRST PAYMENT ->", "1"},
        {"....OTHERWISE ENTER ALL 4 DIGITS OF YEAR", "1986"},
        {"TRANSFER TO PRINTER (Y/N)", "Y"},
    };
    // Each answer waits for its prompt, since a key sent early could be taken by the question
    // before. A prompt that does not come stops the test and shows the screen as it stands.
    for (const auto& [prompt, answer] : answers) {
        ASSERT_TRUE(session.waitFor(prompt)) << prompt << "\n" << session.pane();
        session.answer(answer);
    }
    // The program must have ended before its screen and its errors are read, or the messages could
    // still be on their way.
    ASSERT_TRUE(session.waitForExit().has_value()) << session.pane();
    EXPECT_NE(session.pane().find("Device Unavailable in line 470"), std::string::npos)
        << session.pane();
    // The screen shows the BASIC-style message, while the reason goes to standard error, which the
    // session keeps apart from the pane.
    EXPECT_TRUE(session.errors().starts_with("amort: the PDF drawing module cannot be loaded: " +
                                             missingModule()))
        << session.errors();
    // The failed printout must not leave a file behind that looks like a finished PDF.
    EXPECT_FALSE(fs::exists(folder_ / "out.pdf"));
}

} // namespace
} // namespace amort
