#include "system/LargeBlock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace amort {

namespace {

// The huge page of x86-64 and of arm64 with 4 kB pages; where pages are larger, the mapping is
// only aligned more than it needs.
constexpr std::size_t hugePageBytes = std::size_t{2} * 1024 * 1024;
// Below two huge pages a block may hold no whole huge page at all, and four calls of the system
// cost more than the allocator's pages.
constexpr std::size_t smallestMappedBlock = 2 * hugePageBytes;
// The address space a mapped block keeps: this many times its first length, so that a frame's
// column grows where it is from its first mapping (a few megabytes) to the hundreds of megabytes
// of a large book. Address space that is never touched costs no memory.
constexpr std::size_t reservedGrowth = 64;

// A mapping is whole huge pages, at least one: its last one can be huge too, and a block that
// grows keeps every page it had huge. Only the pages touched take memory.
std::size_t mappedLength(std::size_t bytes) {
    return std::max(hugePageBytes, (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes);
}

// `length` bytes of address space that start on a huge page's boundary, not yet usable: null
// where the system has no room for them. Mapped a huge page longer and cut, so that every 2 MB of
// the block can be one huge page; the hint changes no byte, and where the system has no huge
// pages to give, the block has small ones.
char* reserveAligned(std::size_t length) {
    void* const start = ::mmap(nullptr, length + hugePageBytes, PROT_NONE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) {
        return nullptr;
    }
    const std::size_t past = reinterpret_cast<std::uintptr_t>(start) % hugePageBytes;
    const std::size_t head = past == 0 ? 0 : hugePageBytes - past;
    char* const block = static_cast<char*>(start) + head;
    if (head != 0) {
        ::munmap(start, head);
    }
    ::munmap(block + length, hugePageBytes - head); // never empty: head < hugePageBytes
    ::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

// Room for a block of `length` and for it to grow into; where the system allows less address
// space (a limit on it), only the block's own length.
BlockMapping reserveFor(std::size_t length) {
    const std::size_t roomy = length <= std::numeric_limits<std::size_t>::max() / reservedGrowth
                                  ? length * reservedGrowth
                                  : length;
    for (const std::size_t reserved : {roomy, length}) {
        if (char* const block = reserveAligned(reserved)) {
            return {block, reserved};
        }
    }
    throw std::bad_alloc();
}

// Makes bytes `from` .. `to` of a reservation usable: the system counts them against the memory
// it may promise here, not when the address space was reserved.
void commit(const BlockMapping& block, std::size_t from, std::size_t to) {
    if (::mprotect(static_cast<char*>(block.data) + from, to - from, PROT_READ | PROT_WRITE) != 0) {
        throw std::bad_alloc();
    }
}

} // namespace

BlockMapping mapLargeBlock(std::size_t bytes) {
    if (bytes < smallestMappedBlock) {
        return {};
    }
    const std::size_t length = mappedLength(bytes);
    const BlockMapping block = reserveFor(length);
    try {
        commit(block, 0, length);
    } catch (const std::bad_alloc&) {
        unmapLargeBlock(block);
        throw;
    }
    return block;
}

// Growing within the reservation only makes more of it usable: no page moves, so no other core
// has to forget where the pages were. Past it, a new reservation takes the old pages at its start,
// page tables and all: no byte is copied, and huge pages stay huge, both ends being on a huge
// page's boundary.
BlockMapping remapLargeBlock(BlockMapping block, std::size_t bytes, std::size_t newBytes) {
    const std::size_t length = mappedLength(bytes);
    const std::size_t newLength = mappedLength(newBytes);
    char* const data = static_cast<char*>(block.data);
    if (newLength <= length) {
        if (newLength < block.reserved) {
            ::munmap(data + newLength, block.reserved - newLength);
        }
        return {data, newLength};
    }
    if (newLength <= block.reserved) {
        commit(block, length, newLength);
        return block;
    }
    const BlockMapping moved = reserveFor(newLength);
    try {
        commit(moved, length, newLength);
    } catch (const std::bad_alloc&) {
        unmapLargeBlock(moved);
        throw;
    }
    if (::mremap(data, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, moved.data) == MAP_FAILED) {
        unmapLargeBlock(moved);
        throw std::bad_alloc();
    }
    if (block.reserved > length) {
        ::munmap(data + length, block.reserved - length);
    }
    return moved;
}

void unmapLargeBlock(BlockMapping block) noexcept {
    ::munmap(block.data, block.reserved);
}

} // namespace amort
