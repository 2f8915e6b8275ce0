#include "system/ProcessorCount.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace amort {

// The affinity mask, not the machine's core count: a batch run under taskset or in a container
// limited to a few cores would otherwise start threads that only wait for each other.
int availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return CPU_COUNT(&cores);
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace amort
