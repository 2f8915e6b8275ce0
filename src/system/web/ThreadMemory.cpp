#include "system/ThreadMemory.h"

namespace amort {

// The web page's batch runs on one thread (the loan book's worker, -j 1) and emscripten's
// allocator has no arenas to set: there is nothing to bound.
void boundThreadMemory() {}

} // namespace amort
