/*
 * Builds the Debian package from the current build and inspects the result with Debian's own
 * tools. The fixture runs CPack into a scratch folder before each test and keeps the path of the
 * package found there. The tests then read its control fields, compare its file list and run
 * lintian over it. They need a finished build and the dpkg tools, while lintian may be absent.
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

// The package made by CPack from this build, into a folder of the test's own.
class DebianPackage : public testing::Test {
protected:
    void SetUp() override {
        const CommandResult made =
            runCommand({AMORT_CPACK_COMMAND, "--config",
                        std::string(AMORT_BUILD_DIR) + "/CPackConfig.cmake", "-B", folder_.path()});
        // A fatal failure here keeps the test body from running, so no test works with a package
        // that was not made.
        ASSERT_EQ(made.status, 0) << made.output << made.errors;
        // The package is found by its extension, which leaves its name to be checked by a test and
        // skips whatever else CPack leaves in the folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".deb") {
                deb_ = entry.path();
            }
        }
        ASSERT_FALSE(deb_.empty());
    }

    // Asked for one field, dpkg-deb prints the bare value and a newline; that newline is dropped
    // so that callers can compare values directly.
    std::string field(const std::string& name) const {
        const std::string value = runCommand({"dpkg-deb", "--field", deb_, name}).output;
        return value.ends_with('\n') ? value.substr(0, value.size() - 1) : value;
    }

    ScratchFolder folder_;
    fs::path deb_;
};

TEST_F(DebianPackage, NamedAndDescribedWithComputedDependencies) {
    const std::string architecture = runCommand({"dpkg", "--print-architecture"}).output;
    // The architecture is the machine's own, less the newline that dpkg prints after it.
    EXPECT_EQ(deb_.filename().string(), "amort_" AMORT_PROJECT_VERSION "_" +
                                            architecture.substr(0, architecture.size() - 1) +
                                            ".deb");
    EXPECT_EQ(field("Package"), "amort");
    EXPECT_EQ(field("Version"), AMORT_PROJECT_VERSION);
    EXPECT_EQ(field("Recommends"), "cups-client");
    // Found by dpkg-shlibdeps in the programs, never typed.
    const std::string depends = field("Depends");
    // The text stops at the opening of the version condition, because the minimum version depends
    // on the system that builds the package.
    for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libncursesw6 (>=", "libcairo2 (>=",
                                "fonts-dejavu-core"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }
    // The newline that field removed is put back, so that the last line ends like the others.
    const std::vector<std::string> description = linesOf(field("Description") + "\n");
    ASSERT_GT(description.size(), 3U);
    for (const std::string& line : description) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

TEST_F(DebianPackage, HoldsTheInstalledTreeUnderUsrWithDebianFiles) {
    std::vector<std::string> files;
    for (const std::string& line : linesOf(runCommand({"dpkg-deb", "--contents", deb_}).output)) {
        // The listing starts with the permissions, where d marks a directory. Cutting after the
        // dot turns ./usr/bin/amort into /usr/bin/amort.
        if (!line.starts_with('d')) {
            files.push_back(line.substr(line.find("./") + 1));
        }
    }
    std::sort(files.begin(), files.end());
    // Kept in byte order to match the sorted list: a dash comes before a dot, so
    // amort-schedule.1.gz precedes amort.1.gz.
    const std::vector<std::string> expected = {
        "/usr/bin/amort",
        "/usr/bin/amort-schedule",
        "/usr/lib/amort/pdf-drawing.so",
        "/usr/share/bash-completion/completions/amort-schedule",
        "/usr/share/doc/amort/README.md",
        "/usr/share/doc/amort/changelog.gz",
        "/usr/share/doc/amort/copyright",
        "/usr/share/man/man1/amort-schedule.1.gz",
        "/usr/share/man/man1/amort.1.gz",
    };
    EXPECT_EQ(files, expected);
}

TEST_F(DebianPackage, LintianFindsNoError) {
    if (runCommand({"lintian", "--version"}).status != 0) {
        GTEST_SKIP() << "lintian is not installed";
    }
    const CommandResult lint = runCommand({"lintian", "--fail-on", "error", deb_});
    EXPECT_EQ(lint.status, 0) << lint.output;
    // The tags are searched as well as the status, so a reported error fails the test by either
    // sign.
    EXPECT_EQ(lint.output.find("E: "), std::string::npos) << lint.output;
}

} // namespace
} // namespace amort
