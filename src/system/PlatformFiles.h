#pragma once

#include <string>

// What each platform's folder (system/posix/, system/windows/) gives the shared streams.

namespace amort {

// The descriptor of the file at `path` (UTF-8), open for reading in binary and not handed on to
// child processes; -1, with errno set, when it cannot be opened.
int openFileForReading(const std::string& path);

} // namespace amort
