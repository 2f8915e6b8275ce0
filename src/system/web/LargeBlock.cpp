#include "system/LargeBlock.h"

namespace amort {

// The page's memory is one linear block with no pages to map: every block comes from the
// allocator.
void* mapLargeBlock(std::size_t) {
    return nullptr;
}

void* remapLargeBlock(void*, std::size_t, std::size_t) {
    return nullptr;
}

void unmapLargeBlock(void*, std::size_t) noexcept {}

} // namespace amort
