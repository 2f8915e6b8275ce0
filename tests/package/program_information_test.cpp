/*
 * Runs both programs without a terminal and checks what they print and the status they return. The
 * version and help tests go through a shared table of programs and expect an empty standard error.
 * The remaining tests concern amort alone: arguments it refuses and output it cannot write. Across
 * them, status 0 means success, 2 a refused argument and 3 failed output.
 */
#include "support/tmux_session.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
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
        // The whole output is compared, so another line or a missing final newline fails too.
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
        // The escape character starts terminal codes, so its absence means that help stays plain
        // text in a file or pipe.
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << program.name;
        EXPECT_EQ(run.errors, "") << program.name;
    }
}

// The note names the argument refused (its control codes shown as "?") and every printer form.
TEST(ProgramInformation, AmortRefusesEveryOtherArgumentWithItsUsageNote) {
    // Each row pairs the arguments with the one the message must name. An option is accepted only
    // alone: after --help or --version, it is the second argument that is refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--versions"}, "--versions"},
        {{"-v"}, "-v"},
        {{"--help", "--version"}, "--version"},
        {{"--version", "x"}, "x"},
        {{"100000"}, "100000"},
        {{""}, ""},
        {{"a\x1b[2Jb"}, "a?[2Jb"}};
    // Taken by value because the program's path is put in front, which the constant table would
    // not allow. The first argument of the row is then arguments[1].
    for (auto [arguments, named] : refused) {
        arguments.insert(arguments.begin(), AMORT_PROGRAM_AMORT);
        const CommandResult run = runCommand(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        EXPECT_EQ(run.output, "") << arguments[1];
        EXPECT_TRUE(run.errors.starts_with("amort: unexpected argument \"" + named +
                                           "\"\nusage: amort [--help | --version]\n"))
            << run.errors;
        EXPECT_NE(run.errors.find("pdf:PATH"), std::string::npos) << run.errors;
    }
}

// As amort-schedule's output: the reason on standard error, status 3.
TEST(ProgramInformation, AmortReportsAnOutputThatCannotBeWritten) {
    for (const char* option : {"--help", "--version"}) {
        // On Linux, each write to /dev/full fails as if the disk were full. Text this short may
        // stay in a buffer until the end, so the program has to notice a failure of the final
        // flush as well.
        const CommandResult run = runCommand(
            {"sh", "-c", std::string(AMORT_PROGRAM_AMORT) + " " + option + " > /dev/full"});
        EXPECT_EQ(run.status, 3) << option;
        EXPECT_EQ(run.errors, "amort: cannot write standard output: No space left on device\n")
            << option;
    }
}

} // namespace
} // namespace amort
