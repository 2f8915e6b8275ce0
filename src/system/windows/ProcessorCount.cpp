#include "system/ProcessorCount.h"

#include <algorithm>
#include <bit>
#include <thread>
#include <windows.h>

namespace amort {

// The process's affinity mask, as `start /affinity` or a job object sets it, not the machine's
// core count. The mask covers the process's processor group, up to 64 processors.
int availableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return std::popcount(static_cast<unsigned long long>(process));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace amort
