#pragma once

namespace amort {

// Bounds the address space that the threads of a batch reserve, so that -j 15 under a memory
// limit (ulimit -v, a container) does not fail for room it never uses: the allocator keeps two
// arenas in all instead of one of 64 MB for each thread up to eight a core, and a new thread's
// stack is 2 MB instead of the 8 MB of the main thread's limit. Call it before the threads start.
void boundThreadMemory();

} // namespace amort
