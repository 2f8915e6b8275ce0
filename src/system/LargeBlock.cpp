#include "system/LargeBlock.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace amort {

LargeBlock::LargeBlock(std::size_t bytes) : size_(bytes) {
    data_ = mapLargeBlock(bytes);
    mapped_ = data_ != nullptr;
    if (!mapped_) {
        data_ = ::operator new(bytes);
    }
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

LargeBlock::~LargeBlock() {
    release();
}

void LargeBlock::resize(std::size_t bytes) {
    if (mapped_) {
        if (void* const moved = remapLargeBlock(data_, size_, bytes)) {
            data_ = moved;
            size_ = bytes;
            return;
        }
    }
    LargeBlock resized(bytes);
    if (data_ != nullptr) {
        std::memcpy(resized.data_, data_, std::min(size_, bytes));
    }
    *this = std::move(resized);
}

void LargeBlock::release() noexcept {
    if (data_ == nullptr) {
        return;
    }
    if (mapped_) {
        unmapLargeBlock(data_, size_);
    } else {
        ::operator delete(data_);
    }
    data_ = nullptr;
}

} // namespace amort
