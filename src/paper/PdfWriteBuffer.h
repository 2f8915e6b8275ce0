#pragma once

#include "paper/PdfDrawing.h"

#include <cstddef>
#include <vector>

namespace amort {

// Gathers a document's bytes between the drawing and its sink. cairo hands its output over in
// pieces of a few to a few hundred bytes, some forty a page; passed on one by one, a batch of
// many pages costs a system call for each. Here they reach the sink in writes of `capacity`
// bytes (a piece at least that long goes on as it is), in the same order, none changed.
//
// The room is taken once, when the buffer is made: no byte taken later needs memory, so a
// document can still be ended after the memory ran out. Once the sink refuses bytes, every
// later write and flush fails too and the bytes held are dropped, as the sink would have
// dropped them.
class PdfWriteBuffer {
public:
    static constexpr std::size_t defaultCapacity = std::size_t{64} * 1024;

    explicit PdfWriteBuffer(PdfSink sink, std::size_t capacity = defaultCapacity);

    // Takes the bytes; false when the sink has refused any (now or before).
    bool write(const unsigned char* data, std::size_t size);
    // Hands every byte held to the sink; false when the sink has refused any.
    bool flush();

private:
    bool pass(const unsigned char* data, std::size_t size);

    PdfSink sink_;
    std::vector<unsigned char> room_;
    std::size_t held_ = 0;
    bool refused_ = false;
};

} // namespace amort
