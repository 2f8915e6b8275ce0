#include "system/LargeBlock.h"

namespace amort {

// The page's memory is one linear block with no pages to map: every block comes from the
// allocator.
BlockMapping mapLargeBlock(std::size_t) {
    return {};
}

// Never called: no block is mapped.
BlockMapping remapLargeBlock(BlockMapping block, std::size_t, std::size_t) {
    return block;
}

void unmapLargeBlock(BlockMapping) noexcept {}

} // namespace amort
