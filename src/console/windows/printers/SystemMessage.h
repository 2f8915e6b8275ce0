#pragma once

#include <string>

namespace amort {

// The system's words for a Windows error code (GetLastError), without the line end it ends in.
std::string systemMessage(unsigned long error);

} // namespace amort
