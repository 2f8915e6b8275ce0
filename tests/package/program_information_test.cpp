#include "support/tmux_session.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program> programs = {{"amort", AMORT_PROGRAM_AMORT},
                                       {"amort-schedule", AMORT_PROGRAM_AMORT_SCHEDULE}};

// Standard input is /dev/null and the outputs are files: no terminal anywhere.
TEST(ProgramInformation, VersionIsTheProjectsVersionNumber) {
    for (const Program& program : programs) {
        const CommandResult run = runCommand({program.path, "--version"});
        EXPECT_EQ(run.status, 0) << program.name;
        EXPECT_EQ(run.output, std::string(program.name) + " " + AMORT_PROJECT_VERSION +
                                  "\nCopyright (c) 2026 the amort developers. Free software "
                                  "under the MIT licence.\n");
        EXPECT_EQ(run.errors, "") << program.name;
    }
}

TEST(ProgramInformation, HelpGoesToStandardOutputWithoutTerminalCodes) {
    for (const Program& program : programs) {
        const CommandResult run = runCommand({program.path, "--help"});
        EXPECT_EQ(run.status, 0) << program.name;
        EXPECT_TRUE(run.output.starts_with(std::string("usage: ") + program.name)) << run.output;
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << program.name;
        EXPECT_EQ(run.errors, "") << program.name;
    }
}

TEST(ProgramInformation, AmortRefusesEveryOtherArgumentWithItsUsageNote) {
    const std::vector<std::vector<std::string>> refused = {
        {"--versions"}, {"-v"}, {"--help", "--version"}, {"--version", "x"}, {"100000"}, {""}};
    for (std::vector<std::string> arguments : refused) {
        arguments.insert(arguments.begin(), AMORT_PROGRAM_AMORT);
        const CommandResult run = runCommand(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        EXPECT_EQ(run.output, "") << arguments[1];
        EXPECT_TRUE(run.errors.starts_with("usage: amort\n")) << run.errors;
    }
}

TEST(ProgramInformation, AmortReportsAnOutputThatCannotBeWritten) {
    const CommandResult run =
        runCommand({"sh", "-c", std::string(AMORT_PROGRAM_AMORT) + " --help > /dev/full"});
    EXPECT_EQ(run.status, 1);
}

} // namespace
} // namespace amort
