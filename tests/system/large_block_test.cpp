#include "system/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <utility>

#if defined(__linux__)
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace amort {
namespace {

#if defined(__linux__)
// The bytes of address space the process has mapped (/proc/self/statm counts pages).
std::size_t currentAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
#endif

// Fills the block with a pattern of its place and reads it back: every byte of a block up to
// 16 MB, and of a longer one a byte of every 4 kB page and its last byte, which is enough to show
// that every page of it is there and keeps its bytes, at a fraction of the time.
void expectWholeBlockHoldsBytes(const LargeBlock& block) {
    constexpr std::size_t everyByteUpTo = std::size_t{16} << 20;
    const std::size_t step = block.size() <= everyByteUpTo ? 1 : 4096;
    auto* const bytes = static_cast<unsigned char*>(block.data());
    const auto forEachChecked = [&](auto&& visit) {
        for (std::size_t i = 0; i < block.size(); i += step) {
            visit(i);
        }
        if (block.size() != 0) {
            visit(block.size() - 1);
        }
    };
    forEachChecked([&](std::size_t i) { bytes[i] = static_cast<unsigned char>(i * 7 + 3); });
    forEachChecked([&](std::size_t i) {
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + 3)) << "byte " << i;
    });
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
        {7 * megabyte, 1000}, // a mapping cut to its first page
        {0, 6 * megabyte},
        {5 * megabyte, 400 * megabyte}, // past the address space kept for growing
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

// Shrinking keeps the bytes where they are, whether the block is mapped or allocated.
TEST(LargeBlock, ShrinksWhereItIs) {
    for (const std::size_t bytes : {std::size_t{3000}, std::size_t{9} << 20}) {
        LargeBlock block(bytes);
        std::memset(block.data(), 'b', bytes);
        void* const memory = block.data();
        block.shrink(bytes / 3);
        EXPECT_EQ(block.data(), memory) << bytes;
        EXPECT_EQ(block.size(), bytes / 3);
        EXPECT_EQ(static_cast<const char*>(block.data())[bytes / 3 - 1], 'b');
        block.shrink(bytes); // longer: nothing changes
        EXPECT_EQ(block.size(), bytes / 3);
    }
}

#if defined(__linux__)
// A mapped block keeps address space past its end, so that growing it moves nothing; under a
// limit on the address space that leaves no room for that, a block still has its own length.
TEST(LargeBlock, GrowsWhereItIsAndFitsUnderAnAddressSpaceLimit) {
    constexpr std::size_t megabyte = std::size_t{1} << 20;
    LargeBlock block(5 * megabyte);
    void* const memory = block.data();
    block.resize(100 * megabyte);
    EXPECT_EQ(block.data(), memory);
    expectWholeBlockHoldsBytes(block);
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = static_cast<rlim_t>(currentAddressSpace() + 300 * megabyte);
            setrlimit(RLIMIT_AS, &limit);
            LargeBlock limited(64 * megabyte); // keeping 64 times as much would pass the limit
            limited.resize(128 * megabyte);
            expectWholeBlockHoldsBytes(limited);
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST(LargeBlock, ThrowsWhenThereIsNoRoom) {
    EXPECT_THROW(LargeBlock(std::size_t{1} << 62), std::bad_alloc);
}

} // namespace
} // namespace amort
