// Emscripten's C library declares the thread affinity calls but has none. A page has no CPU
// affinity to ask for: the call fails as on a system without it (ENOSYS), and whoever asks counts
// the cores another way. CPU_COUNT stays what it is, a count of the set's bits.
#include <bitset>
#include <cerrno>
#include <climits>
#include <sched.h>

extern "C" int sched_getaffinity(pid_t /*pid*/, std::size_t /*size*/, cpu_set_t* /*set*/) {
    errno = ENOSYS;
    return -1;
}

extern "C" int __sched_cpucount(std::size_t size, const cpu_set_t* set) { // NOLINT: libc's name
    int count = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(set);
    for (std::size_t i = 0; i < size; ++i) {
        count += static_cast<int>(std::bitset<CHAR_BIT>(bytes[i]).count());
    }
    return count;
}
