#include "system/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <utility>

namespace amort {
namespace {

// Fills every byte of the block with a pattern of its place and reads it back.
void expectWholeBlockHoldsBytes(const LargeBlock& block) {
    auto* const bytes = static_cast<unsigned char*>(block.data());
    for (std::size_t i = 0; i < block.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + 3)) << "byte " << i;
    }
}

// From the allocator's sizes through the mapped ones, odd lengths that end inside a page.
TEST(LargeBlock, HoldsEveryByteAtAnySize) {
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{4} << 20,
          (std::size_t{4} << 20) - 1, (std::size_t{9} << 20) + 13}) {
        const LargeBlock block(bytes);
        ASSERT_NE(block.data(), nullptr) << bytes;
        EXPECT_EQ(block.size(), bytes);
        expectWholeBlockHoldsBytes(block);
    }
}

TEST(LargeBlock, MovesItsMemoryAndLeavesNoneBehind) {
    LargeBlock first(std::size_t{6} << 20);
    std::memset(first.data(), 'a', first.size());
    void* const memory = first.data();
    LargeBlock second(std::move(first));
    // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves is what is tested
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0U); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(second.data(), memory);
    LargeBlock third(100);
    third = std::move(second); // gives its own block back
    EXPECT_EQ(third.data(), memory);
    EXPECT_EQ(third.size(), std::size_t{6} << 20);
    EXPECT_EQ(static_cast<const char*>(third.data())[third.size() - 1], 'a');
}

// Growing and shrinking, between the allocator's sizes and mapped ones: the bytes up to the
// shorter length stay, and the block is whole at its new length.
TEST(LargeBlock, KeepsItsBytesAsItIsResized) {
    constexpr std::size_t megabyte = std::size_t{1} << 20;
    const std::pair<std::size_t, std::size_t> resizes[] = {
        {100, 3000},                   // within the allocator
        {3 * megabyte, 5 * megabyte},  // into a mapping
        {5 * megabyte, 13 * megabyte}, // a mapping moved
        {13 * megabyte + 5, 7 * megabyte},
        {7 * megabyte, 1000}, // back to the allocator
        {0, 6 * megabyte},
    };
    for (const auto& [from, to] : resizes) {
        LargeBlock block(from);
        auto* bytes = static_cast<unsigned char*>(block.data());
        for (std::size_t i = 0; i < from; ++i) {
            bytes[i] = static_cast<unsigned char>(i % 251);
        }
        block.resize(to);
        ASSERT_EQ(block.size(), to);
        bytes = static_cast<unsigned char*>(block.data());
        for (std::size_t i = 0; i < std::min(from, to); ++i) {
            ASSERT_EQ(bytes[i], static_cast<unsigned char>(i % 251)) << from << " to " << to;
        }
        expectWholeBlockHoldsBytes(block);
    }
}

TEST(LargeBlock, ThrowsWhenThereIsNoRoom) {
    EXPECT_THROW(LargeBlock(std::size_t{1} << 62), std::bad_alloc);
}

} // namespace
} // namespace amort
