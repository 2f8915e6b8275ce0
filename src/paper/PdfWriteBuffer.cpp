/*
 * Copies small pieces into a fixed room, emptying it when the next piece would not fit; refused_
 * remembers a failed sink.
 */
#include "paper/PdfWriteBuffer.h"

#include <algorithm>
#include <utility>

namespace amort {

PdfWriteBuffer::PdfWriteBuffer(PdfSink sink, std::size_t capacity)
    : sink_(std::move(sink)), room_(capacity) {}

bool PdfWriteBuffer::write(const unsigned char* data, std::size_t size) {
    if (held_ + size > room_.size() && !flush()) {
        return false;
    }
    // Nothing is held at this point, since such a piece forces the flush above, so passing it
    // directly keeps the order.
    if (size >= room_.size()) {
        return pass(data, size);
    }
    if (refused_) {
        return false;
    }
    std::copy_n(data, size, room_.begin() + static_cast<std::ptrdiff_t>(held_));
    held_ += size;
    return true;
}

bool PdfWriteBuffer::flush() {
    const std::size_t held = std::exchange(held_, 0);
    return held == 0 ? !refused_ : pass(room_.data(), held);
}

bool PdfWriteBuffer::pass(const unsigned char* data, std::size_t size) {
    // The short circuit keeps a sink that has refused once from being called again.
    refused_ = refused_ || !sink_(data, size);
    return !refused_;
}

} // namespace amort
