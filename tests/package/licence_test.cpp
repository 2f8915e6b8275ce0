// One licence, said the same way everywhere: the file LICENSE at the root, the Debian package's
// copyright file, and the package's version the project's.
#include "support/printer_test_support.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace amort {
namespace {

const std::string sourceDir = AMORT_SOURCE_DIR;

// The text of the stand-alone paragraph of `licence` in a machine-readable copyright file, as
// plain lines: the leading blank of each dropped, "." an empty line.
std::string licenceText(const std::string& copyright, const std::string& licence) {
    const std::string heading = "\n\nLicense: " + licence + "\n";
    const std::size_t start = copyright.find(heading);
    if (start == std::string::npos) {
        return {};
    }
    std::istringstream lines(copyright.substr(start + heading.size()));
    std::string text;
    for (std::string line; std::getline(lines, line) && line.starts_with(' ');) {
        text += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    return text;
}

TEST(Licence, TheCopyrightFileHoldsTheTextOfLicense) {
    const std::string licence = fileContents(sourceDir + "/LICENSE");
    ASSERT_TRUE(licence.starts_with("MIT License\n\nCopyright (c) 2026 the amort developers\n\n"))
        << licence;
    const std::string terms = licence.substr(licence.find("Permission is hereby granted"));
    const std::string copyright = fileContents(sourceDir + "/debian/copyright");
    EXPECT_EQ(licenceText(copyright, "Expat"), terms);
    EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 the amort developers\nLicense: Expat\n"),
              std::string::npos)
        << copyright;
}

TEST(Licence, ThePackageVersionIsTheProjects) {
    const std::string changelog = fileContents(sourceDir + "/debian/changelog");
    EXPECT_TRUE(changelog.starts_with("amort (" AMORT_PROJECT_VERSION ") ")) << changelog;
}

} // namespace
} // namespace amort
