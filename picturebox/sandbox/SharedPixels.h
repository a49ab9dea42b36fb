#pragma once
// Pixel memory shared between the decoder process and the viewer, so that a decoded picture
// crosses without a copy: the decoder converts straight into a memory file (memfd) and hands
// its descriptor over; the viewer maps it and the picture wraps that mapping.
//
// As with the heap's pool, the memory of the last freed picture is kept on the viewer's side
// and offered to the decoder with the next request; a picture of a similar size is decoded into
// it again, which saves mapping fresh pages for every picture of a folder.

#include "picturebox/format/PixelBuffer.h"

#include <cstddef>
#include <cstdint>

namespace orv::sandbox {

// A memory file and, on the viewer's side, its mapping.
struct SharedBlock {
    int fd = -1;
    uint8_t* bytes = nullptr;
    size_t capacity = 0;
};

// --- Decoder side ---

// A pixel memory source whose blocks are shared memory files: the offered block when the
// picture fits it, a new memory file otherwise.
extern const format::PixelMemorySource kSharedPixelMemory;

// Offers a memory file received from the viewer to the next allocation (taking the
// descriptor); a later offer or WithdrawOffer closes an offer that was not taken.
void OfferBlock(int fd);
void WithdrawOffer();

// As a request begins: unmaps the blocks kept from earlier answers, newest last, once those
// other than the one behind offeredFd (-1: none offered) come to more than budget bytes.
constexpr size_t kKeptMappingBudget = size_t{128} << 20;
void TrimKeptMappings(int offeredFd, size_t budget = kKeptMappingBudget);

// The memory file behind a block of kSharedPixelMemory, sealed against shrinking and growing so
// that the viewer's mapping stays valid whatever the decoder does afterwards; -1 when the block
// is not one of them or cannot be sealed. offered tells whether it is the offered file. The
// descriptor stays owned by the block.
int SealedFdOfSharedBlock(const uint8_t* block, bool& offered);

// --- Viewer side ---

// Maps width x height BGRX pixels from a memory file received from the decoder, taking the
// descriptor. An empty buffer (and the descriptor closed) when the file is not sealed against
// shrinking, is smaller than the pixels or much larger, or cannot be mapped.
format::PixelBuffer MapSharedPixels(int fd, int32_t width, int32_t height);

// The kept block of the last freed picture (fd -1 when there is none), taken out of the pool.
SharedBlock TakePooledBlock();
// Puts a block back into the pool (freeing the one kept before).
void ReturnPooledBlock(SharedBlock block);
// A buffer of width x height pixels in a taken block, which the decoder has filled; an empty
// buffer (the block back in the pool) when they do not fit.
format::PixelBuffer AdoptPooledBlock(SharedBlock block, int32_t width, int32_t height);

} // namespace orv::sandbox
