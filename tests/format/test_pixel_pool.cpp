// The pixel memory pool: freed pixel memory of a similar size is handed out again, other sizes
// get memory of their own, and released pictures give their memory back.

#include "picturebox/format/PixelBuffer.h"

#include <gtest/gtest.h>

namespace orv::format {
namespace {

class PixelPool : public ::testing::Test {
protected:
    void SetUp() override { PixelMemoryPool::Clear(); }
    void TearDown() override { PixelMemoryPool::Clear(); }
};

TEST_F(PixelPool, SimilarSizeReusesTheFreedBlock) {
    const uint8_t* first = nullptr;
    {
        PixelBuffer a = PixelBuffer::Allocate(100, 100);
        first = a.Data();
    }
    PixelBuffer b = PixelBuffer::Allocate(90, 100);
    EXPECT_EQ(b.Data(), first);
    EXPECT_EQ(b.Width(), 90);
    EXPECT_EQ(b.ByteCount(), 90u * 100 * 4);
}

TEST_F(PixelPool, MuchSmallerOrLargerRequestsGetTheirOwnMemory) {
    const uint8_t* first = nullptr;
    {
        PixelBuffer a = PixelBuffer::Allocate(100, 100);
        first = a.Data();
    }
    PixelBuffer small = PixelBuffer::Allocate(10, 10);
    EXPECT_NE(small.Data(), first);
    PixelBuffer large = PixelBuffer::Allocate(101, 100);
    EXPECT_NE(large.Data(), first);
}

TEST_F(PixelPool, ReleasedMemoryComesBackThroughFreeReleased) {
    PixelBuffer a = PixelBuffer::Allocate(64, 32);
    a.Row(31)[0] = 7;
    PixelBuffer::Released* memory = a.Release();
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(a.Empty());
    const uint8_t* bytes = memory->bytes;
    EXPECT_EQ(bytes[31 * 64 * 4], 7);
    PixelBuffer::FreeReleased(memory);
    PixelBuffer b = PixelBuffer::Allocate(64, 32);
    EXPECT_EQ(b.Data(), bytes);
    EXPECT_EQ(PixelBuffer().Release(), nullptr);
}

TEST_F(PixelPool, MovedBuffersOwnTheirMemoryOnce) {
    PixelBuffer a = PixelBuffer::Allocate(8, 8);
    const uint8_t* bytes = a.Data();
    PixelBuffer b = std::move(a);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(b.Data(), bytes);
    b = PixelBuffer::Allocate(8, 8); // the old block goes to the pool, the new one is fresh
    EXPECT_NE(b.Data(), nullptr);
}

} // namespace
} // namespace orv::format
