#include "system/ThreadMemory.h"

#include <cstddef>
#include <malloc.h>
#include <pthread.h>

namespace amort {

namespace {

// The batch's threads share their arenas: a thread takes memory per loan, not per row (the rows
// are built in place), so two arenas keep contention low at any thread count.
constexpr int allocatorArenas = 2;
// The deepest a batch thread goes is a loan's record in a fixed row buffer of a few kB and the
// figures' calls: 2 MB leaves room many times over, also for the sanitizers' own frames.
constexpr std::size_t threadStackBytes = std::size_t{2} * 1024 * 1024;

} // namespace

void boundThreadMemory() {
    ::mallopt(M_ARENA_MAX, allocatorArenas);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return;
    }
    if (::pthread_attr_setstacksize(&attributes, threadStackBytes) == 0) {
        ::pthread_setattr_default_np(&attributes);
    }
    ::pthread_attr_destroy(&attributes);
}

} // namespace amort
