#include "system/LargeBlock.h"

namespace amort {

// The process heap hands out large blocks from mappings of their own already, and huge pages
// need a privilege a user rarely has: every block comes from the allocator.
BlockMapping mapLargeBlock(std::size_t) {
    return {};
}

// Never called: no block is mapped.
BlockMapping remapLargeBlock(BlockMapping block, std::size_t, std::size_t) {
    return block;
}

void unmapLargeBlock(BlockMapping) noexcept {}

} // namespace amort
