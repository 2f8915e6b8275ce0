/*
 * Owns one block of memory, taken from a system mapping or, when that gives none, from operator
 * new. A nonzero mapping_.reserved marks the mapped kind, and resizing and freeing both branch on
 * it. Moving leaves the source empty.
 */
#include "system/LargeBlock.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace amort {

LargeBlock::LargeBlock(std::size_t bytes) : mapping_(mapLargeBlock(bytes)), size_(bytes) {
    if (mapping_.data == nullptr) {
        mapping_.data = ::operator new(bytes);
    }
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : mapping_(std::exchange(other.mapping_, {})), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, {});
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

LargeBlock::~LargeBlock() {
    release();
}

void LargeBlock::resize(std::size_t bytes) {
    if (mapping_.reserved != 0) {
        mapping_ = remapLargeBlock(mapping_, size_, bytes);
        size_ = bytes;
        return;
    }
    // An allocator block is replaced by a new one, so pointers into the old one become invalid. If
    // the allocation throws, this block is unchanged.
    LargeBlock resized(bytes);
    if (mapping_.data != nullptr) {
        std::memcpy(resized.data(), mapping_.data, std::min(size_, bytes));
    }
    *this = std::move(resized);
}

void LargeBlock::shrink(std::size_t bytes) {
    if (bytes >= size_) {
        return;
    }
    if (mapping_.reserved != 0) {
        mapping_ = remapLargeBlock(mapping_, size_, bytes);
    }
    // An allocator block keeps its full allocation; only the recorded size drops.
    size_ = bytes;
}

// A block from the allocator has no address space reserved.
void LargeBlock::release() noexcept {
    if (mapping_.data == nullptr) {
        return;
    }
    if (mapping_.reserved != 0) {
        unmapLargeBlock(mapping_);
    } else {
        ::operator delete(mapping_.data);
    }
    // Clearing makes a second release harmless; size_ is left for the caller to set.
    mapping_ = {};
}

} // namespace amort
