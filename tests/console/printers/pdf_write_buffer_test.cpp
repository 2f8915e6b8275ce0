// The buffer between the PDF drawing and its sink: the same bytes in the same order, in writes of
// its capacity, and nothing more once the sink refused.
#include "paper/PdfWriteBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace amort {
namespace {

constexpr std::size_t capacity = 8;

// A sink that keeps every write it is given and refuses the one numbered `refuseAt` (from 1).
struct RecordingSink {
    std::vector<std::string> writes;
    std::size_t refuseAt = 0;

    PdfSink sink() {
        return [this](const unsigned char* data, std::size_t size) {
            writes.emplace_back(reinterpret_cast<const char*>(data), size);
            return writes.size() != refuseAt;
        };
    }
};

bool put(PdfWriteBuffer& buffer, std::string_view piece) {
    return buffer.write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

TEST(PdfWriteBuffer, GathersPiecesIntoWritesOfItsCapacity) {
    RecordingSink recorded;
    PdfWriteBuffer buffer(recorded.sink(), capacity);
    for (std::string_view piece : {"ab", "cde", "fgh", "ij", "k"}) {
        EXPECT_TRUE(put(buffer, piece));
    }
    EXPECT_EQ(recorded.writes, std::vector<std::string>{"abcdefgh"});
    // A piece as long as the room goes on by itself, after what was held.
    EXPECT_TRUE(put(buffer, "LONG PIECE"));
    EXPECT_TRUE(buffer.flush());
    EXPECT_TRUE(buffer.flush()) << "nothing held: nothing written";
    EXPECT_EQ(recorded.writes, (std::vector<std::string>{"abcdefgh", "ijk", "LONG PIECE"}));
}

// Once the sink refused, the bytes held are dropped and every later call fails, writing nothing.
TEST(PdfWriteBuffer, AfterTheSinkRefusedTakesNothingMore) {
    RecordingSink recorded;
    recorded.refuseAt = 2;
    PdfWriteBuffer buffer(recorded.sink(), capacity);
    EXPECT_TRUE(put(buffer, "abcdefgh"));
    EXPECT_TRUE(put(buffer, "ijk"));
    EXPECT_FALSE(buffer.flush());
    EXPECT_FALSE(put(buffer, "l"));
    EXPECT_FALSE(put(buffer, "A PIECE LONGER THAN THE ROOM"));
    EXPECT_FALSE(buffer.flush());
    EXPECT_EQ(recorded.writes, (std::vector<std::string>{"abcdefgh", "ijk"}));
}

} // namespace
} // namespace amort
