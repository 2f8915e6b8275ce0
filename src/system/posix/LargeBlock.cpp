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

std::size_t pageBytes() {
    static const auto bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

std::size_t wholePages(std::size_t bytes) {
    return (bytes + pageBytes() - 1) / pageBytes() * pageBytes();
}

} // namespace

// Mapped a huge page longer than asked and cut to start on a huge page's boundary, so that every
// whole 2 MB of the block can be one huge page. The hint changes no byte: where the system has
// no huge pages to give, the block has small ones.
void* mapLargeBlock(std::size_t bytes) {
    if (bytes < smallestMappedBlock) {
        return nullptr;
    }
    const std::size_t length = wholePages(bytes);
    const std::size_t mapped = length + hugePageBytes;
    void* const start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

void unmapLargeBlock(void* block, std::size_t bytes) noexcept {
    ::munmap(block, wholePages(bytes));
}

} // namespace amort
