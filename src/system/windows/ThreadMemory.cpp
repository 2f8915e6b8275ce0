#include "system/ThreadMemory.h"

namespace amort {

// A Windows thread reserves the stack size of the program's header, and the process allocates
// from one heap: nothing grows with the thread count here.
void boundThreadMemory() {}

} // namespace amort
