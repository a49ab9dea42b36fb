#include "picturebox/imaging/LargeBuffer.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using orv::imaging::AllocateLargeBuffer;

// Both kinds of block (heap below 2 MiB, mapped from 2 MiB on) come zero-filled and usable to
// their last byte; mapped ones start on a 2 MiB boundary so that huge pages can back them.
TEST(LargeBuffer, BlocksAreZeroedWritableAndHugeOnesAligned) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{3}, 2 * kMiB - 1, 2 * kMiB,
                                    2 * kMiB + 1, 72 * kMiB + 12345}) {
        SCOPED_TRACE(bytes);
        auto block = AllocateLargeBuffer(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[bytes - 1], 0);
        EXPECT_EQ(block[bytes / 2], 0);
        std::memset(block.get(), 0xAB, bytes);
        EXPECT_EQ(block[bytes - 1], 0xAB);
        if (bytes >= 2 * kMiB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % (2 * kMiB), 0u);
        }
    }
}

TEST(LargeBuffer, ZeroBytesGiveAUsableByte) {
    auto block = AllocateLargeBuffer(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
}
