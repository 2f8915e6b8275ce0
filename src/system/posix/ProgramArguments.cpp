/*
 * Copies the arguments after argv[0]; argc 0 would make the range run backwards.
 */
#include "system/ProgramArguments.h"

namespace amort {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    if (argc < 1) {
        return {};
    }
    return {argv + 1, argv + argc};
}

} // namespace amort
