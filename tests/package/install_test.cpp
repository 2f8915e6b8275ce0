/*
 * Installs the build into a scratch prefix before each test and checks that the result is complete
 * and works from there. One test compares the whole file tree with a list, part of which depends
 * on how the build was configured. The others run the installed programs, import the Python
 * package, look up the manual pages and ask bash for completions. All of them reach the files
 * through the prefix, so that a copy installed on the system is not tested by mistake.
 */
#include "support/printer_test_support.h"
#include "support/tmux_session.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;

// The build installed into a prefix of the test's own.
class InstalledTree : public testing::Test {
protected:
    void SetUp() override {
        installRun_ = runCommand(
            {AMORT_CMAKE_COMMAND, "--install", AMORT_BUILD_DIR, "--prefix", prefix_.path()});
        // When the installation fails, this stops the test before its body looks into a partial
        // tree.
        ASSERT_EQ(installRun_.status, 0) << installRun_.errors;
    }

    fs::path installed(const std::string& relative) const { return prefix_.path() / relative; }

    ScratchFolder prefix_;
    CommandResult installRun_;
};

// What a build installs besides its programs, pages, completion and README: the PDF drawing
// module, and the Python package when the build makes it: its extension and every file of
// src/python/amort (modules, type stubs, py.typed).
std::vector<std::string> modulesInstalled() {
    std::vector<std::string> modules = {AMORT_PDF_DRAWING_INSTALLED};
#ifdef AMORT_PYTHON_INSTALLED
    const std::string package = AMORT_PYTHON_INSTALLED "/amort/";
    modules.push_back(package + AMORT_PYTHON_EXTENSION);
    // The source folder is listed at run time, so a file added there is expected in the
    // installation without a change here. Subfolders, such as a bytecode cache, are not entered.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(std::string(AMORT_SOURCE_DIR) + "/src/python/amort")) {
        if (entry.is_regular_file()) {
            modules.push_back(package + entry.path().filename().string());
        }
    }
#endif
    return modules;
}

TEST_F(InstalledTree, HoldsExactlyTheProgramsPagesCompletionAndReadme) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_.path())) {
        // Directories are left out, so an empty one would go unnoticed; links and other entries
        // count as files.
        if (!entry.is_directory()) {
            files.push_back(fs::relative(entry.path(), prefix_.path()).string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = {
        "bin/amort",
        "bin/amort-schedule",
        "share/bash-completion/completions/amort-schedule",
        "share/doc/amort/README.md",
        "share/man/man1/amort-schedule.1",
        "share/man/man1/amort.1",
    };
    const std::vector<std::string> modules = modulesInstalled();
    expected.insert(expected.end(), modules.begin(), modules.end());
    // The modules were appended at the end, and the comparison needs both lists in the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    for (const char* program : {"bin/amort", "bin/amort-schedule"}) {
        const fs::perms permissions = fs::status(installed(program)).permissions();
        // Execution by others is the permission that users who do not own the files depend on.
        EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none) << program;
    }
}

TEST_F(InstalledTree, ProgramsRunFromThere) {
    const CommandResult version = runCommand({installed("bin/amort").string(), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with(std::string("amort ") + AMORT_PROJECT_VERSION + "\n"))
        << version.output;
    const CommandResult schedule = runCommand({installed("bin/amort-schedule").string(), "--format",
                                               "csv", "1000", ".12", "1", "1", "1986"});
    EXPECT_EQ(schedule.status, 0);
    const std::vector<std::string> rows = linesOf(schedule.output);
    // A heading and twelve monthly payments, so rows[12] is the last payment.
    ASSERT_EQ(rows.size(), 13U);
    // At 1% a month, twelve payments of about 88.85 come to 1066.19, which is the loan of 1000 and
    // the 66.19 of interest at the end of this row.
    EXPECT_EQ(rows[12], "1,12,DEC,1986,0.88,87.96,0.00,66.19");
    // The PDF drawing module is found beside the installed programs.
    const CommandResult pdf = runCommand(
        {"sh", "-c",
         installed("bin/amort-schedule").string() + " --format pdf 1000 .12 1 1 1986 | head -c 5"});
    // The status of a pipeline is that of its last command, here head, so it is the five bytes
    // below that show a PDF was written.
    EXPECT_EQ(pdf.status, 0);
    EXPECT_EQ(pdf.output, "%PDF-") << pdf.errors;
}

#ifdef AMORT_PYTHON_INSTALLED
TEST_F(InstalledTree, DebiansPythonImportsThePackageFromThere) {
    const std::string script = "import amort; loan = amort.schedule(1000, '.12', 1, 1, 1986); "
                               "print(len(loan.rows), loan.rows[-1].balance)";
    // PYTHONPATH puts the installed package on the import path, and the second setting keeps
    // Python from writing bytecode files into the prefix. The interpreter has a full path so that
    // another python3 found first on PATH is not used.
    const CommandResult run =
        runCommand({"env", "PYTHONPATH=" + installed(AMORT_PYTHON_INSTALLED).string(),
                    "PYTHONDONTWRITEBYTECODE=1", "/usr/bin/python3", "-c", script});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "12 0.00\n") << run.errors;
}
#endif

TEST_F(InstalledTree, ManFindsThePagesThroughThePrefix) {
    for (const char* page : {"amort", "amort-schedule"}) {
        // -M replaces the usual search path, so a page installed on the system cannot answer, and
        // -w prints the path of the page instead of showing it.
        const CommandResult found =
            runCommand({"man", "-M", installed("share/man").string(), "-w", page});
        EXPECT_EQ(found.status, 0) << page;
        EXPECT_EQ(found.output,
                  installed("share/man/man1/" + std::string(page) + ".1").string() + "\n");
    }
}

// What bash completes after the words typed so far (the last one being completed).
std::string completed(const std::string& script, const std::vector<std::string>& words) {
    // Bash normally fills these variables itself before it calls a completion function. For
    // amort-schedule and --v the command sets COMP_WORDS to those two words and COMP_CWORD to 1.
    // Words and path stand in single quotes, so they must not contain one.
    std::string command = "source '" + script + "'; COMP_WORDS=(";
    for (const std::string& word : words) {
        command += "'" + word + "' ";
    }
    command += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
               "; _amort_schedule; echo \"${COMPREPLY[*]}\"";
    // The candidates come back on one line, separated by blanks and in the order the function gave
    // them.
    return runCommand({"bash", "-c", command}).output;
}

TEST_F(InstalledTree, BashCompletesOptionsAndFormats) {
    const std::string script = installed("share/bash-completion/completions/amort-schedule");
    EXPECT_EQ(completed(script, {"amort-schedule", "--format", "c"}), "csv\n");
    EXPECT_EQ(completed(script, {"amort-schedule", "--format", ""}),
              "table csv json printer pdf\n");
    EXPECT_EQ(completed(script, {"amort-schedule", "--v"}), "--version\n");
    // The fourth value on the command line is the month, so its names are offered there.
    EXPECT_EQ(completed(script, {"amort-schedule", "1000", ".12", "1", "DE"}), "DEC\n");
}

} // namespace
} // namespace amort
