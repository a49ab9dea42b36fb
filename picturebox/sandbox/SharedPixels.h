#pragma once
// Pixel memory shared between the decoder process and the viewer: the decoder copies a decoded
// picture into a memory file (memfd) and hands its descriptor over; the viewer maps it and the
// picture wraps that mapping.
//
// As with the heap's pool, the memory of the last freed picture is kept on the viewer's side
// and offered to the decoder with the next request; a picture of a similar size is copied into
// it again, which spares the viewer mapping fresh pages for every picture of a folder.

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

// A pixel memory source for the decoder process: blocks of its own fresh memory (below), whose
// pixels SealedFdOfSharedBlock copies into a memory file for the viewer. The process is new for
// every picture, and writing a block shared with the viewer through a new mapping costs a page
// fault for each of its pages, which on virtual machines costs more than decoding; fresh memory
// on huge pages and one copy cost a fraction of that.
extern const format::PixelMemorySource kSharedPixelMemory;

// Offers a memory file received from the viewer to the next answer (taking the descriptor); a
// later offer or WithdrawOffer closes an offer that was not taken.
void OfferBlock(int fd);
void WithdrawOffer();

// The memory file holding the first size bytes of a block of kSharedPixelMemory, sealed against
// shrinking and growing so that the viewer's mapping stays valid whatever the decoder does
// afterwards: the offered file when they fit it (offered is then set), a new one otherwise; -1
// when the block is not one of them or the file cannot be made. The descriptor stays owned by
// the block.
int SealedFdOfSharedBlock(const uint8_t* block, size_t size, bool& offered);

// Private memory of at least bytes, on huge pages (2 MB) from that size on, so that its first
// touch costs a fault for each huge page instead of each 4 KB; capacity receives its size.
// nullptr when it cannot be had.
uint8_t* MapFreshMemory(size_t bytes, size_t& capacity);
void UnmapFreshMemory(uint8_t* block, size_t capacity);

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
