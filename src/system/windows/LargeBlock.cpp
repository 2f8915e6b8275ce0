#include "system/LargeBlock.h"

namespace amort {

// The process heap hands out large blocks from mappings of their own already, and huge pages
// need a privilege a user rarely has: every block comes from the allocator.
void* mapLargeBlock(std::size_t) {
    return nullptr;
}

void* remapLargeBlock(void*, std::size_t, std::size_t) {
    return nullptr;
}

void unmapLargeBlock(void*, std::size_t) noexcept {}

} // namespace amort
