/*
 * Runs the check-includes script as a separate program and judges it by its exit status and error
 * text. One test runs it on the source tree as it stands. The others copy the script and what it
 * reads into a temporary folder, add a single include to one source file there and expect the
 * script to accept or reject it, so the real tree is never changed.
 */
#include "support/case_names.h"
#include "support/piped_program.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace amort {
namespace {

namespace fs = std::filesystem;

struct IncludeCase {
    std::string name;
    std::string file;    // under src/
    std::string include; // the line added after the file's first line
    bool passes;
};

void PrintTo(const IncludeCase& sample, std::ostream* out) {
    *out << sample.file << ": #include " << sample.include;
}

const IncludeCase includeCases[] = {
    {"platform_header_in_engine", "engine/Payment.cpp", "<unistd.h>", false},
    {"higher_layer_in_engine", "engine/Payment.cpp", "\"entry/LoanEntry.h\"", false},
    {"c_header_form_in_numeric", "numeric/Real.cpp", "<stdio.h>", false},
    {"cairo_in_the_console", "console/Console.cpp", "<cairo.h>", false},
    {"pybind11_in_paper", "paper/PdfDocument.cpp", "<pybind11/pybind11.h>", false},
    {"project_header_in_angle_brackets", "engine/Payment.cpp", "<entry/LoanEntry.h>", false},
    {"standard_header_in_engine", "engine/Payment.cpp", "<vector>", true},
    {"lower_layer_in_engine", "engine/Payment.cpp", "\"numeric/Real.h\"", true},
    {"cairo_outside_the_drawing_module", "paper/PdfDocument.cpp", "<cairo.h>", false},
    {"pattern_entry_in_the_drawing_module", "paper/drawing/CairoPdfDrawing.cpp", "<cairo-svg.h>",
     true},
    {"curses_in_the_terminal", "console/terminal/CapsLock.cpp", "<ncursesw/curses.h>", true},
};

// A copy of what the check reads (the script, ARCHITECTURE.md, src/) in a folder of its own.
class CheckIncludes : public ::testing::TestWithParam<IncludeCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Removing the folder first clears what an interrupted run with the same id may
        // have left, which would make the copies below fail.
        tree_ = fs::temp_directory_path() / ("check-includes-" + std::to_string(::getpid()));
        fs::remove_all(tree_);
        const fs::path source = AMORT_SOURCE_DIR;
        fs::create_directories(tree_ / "scripts");
        fs::copy(source / "scripts" / "check-includes", tree_ / "scripts");
        fs::copy(source / "ARCHITECTURE.md", tree_);
        fs::copy(source / "src", tree_ / "src", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(tree_); }

    // Adds `line` after the first line of src/`file`.
    void addLine(const std::string& file, const std::string& line) {
        const fs::path path = tree_ / "src" / file;
        std::ifstream in(path);
        std::string first;
        std::getline(in, first);
        const std::string rest{std::istreambuf_iterator<char>(in), {}};
        // The old content is already in `first` and `rest` when the file is reopened, which
        // empties it. A file "A, B" with X added becomes "A, X, B", one per line.
        in.close();
        std::ofstream(path) << first << '\n' << line << '\n' << rest;
    }

    ProgramRun check() {
        return runProgram({(tree_ / "scripts" / "check-includes").string()}, {}, {});
    }

    fs::path tree_;
};

TEST(CheckIncludesOnTheTree, Passes) {
    const ProgramRun run =
        runProgram({(fs::path(AMORT_SOURCE_DIR) / "scripts" / "check-includes").string()}, {}, {});
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST_P(CheckIncludes, JudgesTheAddedInclude) {
    const IncludeCase& sample = GetParam();
    // Writing to a missing file would create it, and the case would then judge a file that is not
    // part of the tree.
    ASSERT_TRUE(fs::exists(tree_ / "src" / sample.file));
    addLine(sample.file, "#include " + sample.include);
    const ProgramRun run = check();
    if (sample.passes) {
        EXPECT_EQ(run.status, 0) << run.errors;
    } else {
        EXPECT_EQ(run.status, 1);
        // The status alone could come from some other complaint, so the message must name this
        // file and this include, as in "src/engine/Payment.cpp: includes <unistd.h>".
        EXPECT_NE(run.errors.find("src/" + sample.file + ": includes " + sample.include),
                  std::string::npos)
            << run.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Includes, CheckIncludes, ::testing::ValuesIn(includeCases),
                         test::NamedBy<&IncludeCase::name>{});

} // namespace
} // namespace amort
