#pragma once

#include <string>

namespace amort {

// Where the record of one loan is written. A writer appends to `text` and calls rowDone()
// after each row it appends, so that the owner may pass the bytes on before the record is
// complete: a long loan is streamed, not held.
class RecordBuffer {
public:
    RecordBuffer() = default;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    virtual ~RecordBuffer() = default;
    std::string text;
    virtual void rowDone() {}
};

} // namespace amort
