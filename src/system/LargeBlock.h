#pragma once

#include <cstddef>

namespace amort {

// An owned, uninitialised block of memory for a large buffer that threads fill and that outlives
// its maker: a column of a frame, tens of megabytes that numpy takes over. Where the system can,
// a large block is a mapping of its own that asks for transparent huge pages, as numpy does for
// its own arrays: first touching it then costs one page fault every 2 MB rather than every 4 kB,
// and giving it back releases a few pages rather than thousands. A smaller block comes from the
// allocator, where a mapping of its own would cost more than the block.
class LargeBlock {
public:
    LargeBlock() = default;
    // Throws std::bad_alloc when there is no room.
    explicit LargeBlock(std::size_t bytes);
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;
    ~LargeBlock();

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Makes the block `bytes` long, keeping the bytes it has up to there; those after are not
    // initialised. The block may move: a mapped one by moving its pages, not their bytes.
    void resize(std::size_t bytes);

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

// The system's part: a mapping of `bytes` of its own, in huge pages where it can; null where a
// block of that size is better taken from the allocator (a small one, or a system without such
// mappings). Throws std::bad_alloc when there is no room.
void* mapLargeBlock(std::size_t bytes);
// A block of mapLargeBlock made `newBytes` long with its pages kept, where it moved to; null where
// the new length is better taken from the allocator. Throws std::bad_alloc when there is no room.
void* remapLargeBlock(void* block, std::size_t bytes, std::size_t newBytes);
// Gives back a block of mapLargeBlock.
void unmapLargeBlock(void* block, std::size_t bytes) noexcept;

} // namespace amort
