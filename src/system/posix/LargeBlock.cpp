#include "system/LargeBlock.h"

#include <cstdint>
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

// A mapping is whole huge pages: its last one can be huge too, and a block that grows keeps
// every page it had huge. Only the pages touched take memory.
std::size_t mappedLength(std::size_t bytes) {
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

} // namespace

// Mapped a huge page longer than asked and cut to start on a huge page's boundary, so that every
// 2 MB of the block can be one huge page. The hint changes no byte: where the system has no huge
// pages to give, the block has small ones.
void* mapLargeBlock(std::size_t bytes) {
    if (bytes < smallestMappedBlock) {
        return nullptr;
    }
    const std::size_t length = mappedLength(bytes);
    void* const start = ::mmap(nullptr, length + hugePageBytes, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        throw std::bad_alloc();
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

// A longer block is a new mapping with the old pages moved to its start, page tables and all:
// no byte is copied, and huge pages stay huge, both ends being on a huge page's boundary.
void* remapLargeBlock(void* block, std::size_t bytes, std::size_t newBytes) {
    const std::size_t length = mappedLength(bytes);
    const std::size_t newLength = mappedLength(newBytes);
    if (newBytes < smallestMappedBlock) {
        return nullptr;
    }
    if (newLength <= length) {
        if (newLength < length) {
            ::munmap(static_cast<char*>(block) + newLength, length - newLength);
        }
        return block;
    }
    void* const moved = mapLargeBlock(newBytes);
    if (::mremap(block, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, moved) == MAP_FAILED) {
        ::munmap(moved, newLength);
        throw std::bad_alloc();
    }
    return moved;
}

void unmapLargeBlock(void* block, std::size_t bytes) noexcept {
    ::munmap(block, mappedLength(bytes));
}

} // namespace amort
