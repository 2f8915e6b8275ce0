#pragma once

#include <cstddef>
#include <string>

namespace amort {

// Where the record of one loan is written. A writer appends to `text` and calls rowDone()
// after each row it appends, so that the owner may pass the bytes on before the record is
// complete: a long loan is streamed, not held. Once a part of a record has been passed on, the
// rest of it must come without fail, so a writer allocates nothing after its first row: it
// appends at most `mostBetweenRows` bytes between two rows and after the last, which the owner
// keeps room for before it passes anything on.
class RecordBuffer {
public:
    // A row of any format, its loan's lead or id with it, or the end of a record with its error.
    static constexpr std::size_t mostBetweenRows = 4096;

    RecordBuffer() = default;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    virtual ~RecordBuffer() = default;
    std::string text;
    virtual void rowDone() {}
};

} // namespace amort
