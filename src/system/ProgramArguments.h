#pragma once

#include <string>
#include <vector>

namespace amort {

// The arguments after the program's name, in UTF-8: `argv` as it is where the system passes
// bytes; on Windows, whose argv is in the local code page, the command line as the system keeps
// it, in UTF-16, converted.
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace amort
