#pragma once

#include <cstddef>

namespace amort {

// The system's part. A mapping of `reserved` bytes of address space, of which the block's bytes
// are the first; null data where a block is better taken from the allocator.
struct BlockMapping {
    void* data = nullptr;
    std::size_t reserved = 0;
};
// A mapping of its own for `bytes`, in huge pages where the system has them; null where a block of
// that size is better taken from the allocator (a small one, or a system without such mappings).
// Throws std::bad_alloc when there is no room.
BlockMapping mapLargeBlock(std::size_t bytes);
// A block of mapLargeBlock made `newBytes` long with its pages kept: in place within the address
// space it keeps (a shorter one gives back what is past its end), else moved. Throws
// std::bad_alloc when there is no room, the block then as it was.
BlockMapping remapLargeBlock(BlockMapping block, std::size_t bytes, std::size_t newBytes);
// Gives back a block of mapLargeBlock.
void unmapLargeBlock(BlockMapping block) noexcept;

// An owned, uninitialised block of memory for a large buffer that threads fill and that outlives
// its maker: a column of a frame, tens of megabytes that numpy takes over. Where the system can,
// a large block is a mapping of its own that asks for transparent huge pages, as numpy does for
// its own arrays: first touching it then costs one page fault every 2 MB rather than every 4 kB,
// and giving it back releases a few pages rather than thousands. A mapped block also keeps
// address space past its end for growing into, so that it grows where it is: moving a mapping's
// pages makes the system interrupt every core the threads ran on, a few milliseconds for a
// frame's columns while no thread can work. A smaller block comes from the allocator, where a
// mapping of its own would cost more than the block.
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

    void* data() const { return mapping_.data; }
    std::size_t size() const { return size_; }
    // Makes the block `bytes` long, keeping the bytes it has up to there; those after are not
    // initialised. The block may move: a mapped one by moving its pages, not their bytes, and
    // only when it outgrows the address space it keeps.
    void resize(std::size_t bytes);
    // Keeps the first `bytes`, where they are: a mapped block gives back its pages and address
    // space past them; an allocated one stays as long as it was, as giving back part of it would
    // need a copy. For a block that has stopped growing.
    void shrink(std::size_t bytes);

private:
    void release() noexcept;

    BlockMapping mapping_;
    std::size_t size_ = 0;
};

} // namespace amort
