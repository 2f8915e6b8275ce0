/*
 * Checks the four-byte layout of a Real: a table of known values goes to bytes and back, and the
 * bit patterns that all mean zero are read and compared.
 */
#include "numeric/Real.h"
#include "numeric/real_test_support.h"

#include <gtest/gtest.h>

namespace amort {
namespace {

using testing::hexBytes;
using testing::realFromHex;

struct LayoutCase {
    double value;
    const char* bytes;
    int exponentByte;
};

const LayoutCase layoutCases[] = {
    {1.0, "00 00 00 81", 0x81},
    {0.5, "00 00 00 80", 0x80},
    {-1.0, "00 00 80 81", 0x81},
    {12.0, "00 00 40 84", 0x84},
    {54.0, "00 00 58 86", 0x86},
    {100.0, "00 00 48 87", 0x87},
    {0x1.fffffep126, "FF FF 7F FF", 0xFF},
    {0x1p-128, "00 00 00 01", 0x01},
    {-0x1.000002p-127, "01 00 80 02", 0x02},
    {0.0, "00 00 00 00", 0},
};

TEST(RealBytesTest, ValuesAndBytesMatchBothWays) {
    for (const auto& c : layoutCases) {
        const Real value = Real::exact(c.value);
        EXPECT_EQ(hexBytes(value), c.bytes) << c.value;
        EXPECT_EQ(realFromHex(c.bytes).toDouble(), c.value) << c.bytes;
        EXPECT_EQ(value.exponentByte(), c.exponentByte) << c.value;
    }
}

TEST(RealBytesTest, ExponentByteZeroIsTheOneZeroWhateverTheOtherBytes) {
    const char* zeros[] = {"00 00 00 00", "FF FF FF 00", "01 00 80 00", "00 00 80 00"};
    for (const char* bytes : zeros) {
        const Real zero = realFromHex(bytes);
        EXPECT_FALSE(isNonZero(zero)) << bytes;
        EXPECT_EQ(hexBytes(zero), "00 00 00 00") << bytes;
        EXPECT_EQ(compareReal(zero, Real{}), Order::equal) << bytes;
        // Against 2^-128 and -2^-128, the Reals nearest zero, leftover sign or fraction bits would
        // upset the order if they counted.
        EXPECT_EQ(compareReal(zero, realFromHex("00 00 00 01")), Order::less) << bytes;
        EXPECT_EQ(compareReal(zero, realFromHex("00 00 80 01")), Order::greater) << bytes;
    }
}

} // namespace
} // namespace amort
