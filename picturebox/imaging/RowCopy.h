#pragma once
// Moving one row of pixels between the two layouts (PixelView.h), and between the 4-byte layout
// and the red-first 3-byte order of files (TIFF). Every DIB made from a picture and every picture
// painted from a DIB goes through these, so they move whole words: four pixels at a time as
// three 32-bit words on the 3-byte side and four on the 4-byte side, instead of one byte at a
// time.

#include "picturebox/imaging/PixelView.h"

#include <cstdint>

namespace orv::imaging {

// n pixels blue, green, red, x from s to blue, green, red at d (the fourth byte is dropped).
inline void CopyBgrxToBgr(const uint8_t* s, uint8_t* d, int32_t n) {
    int32_t x = 0;
    for (; x + 4 <= n; x += 4, s += 16, d += 12) {
        const uint32_t p0 = LoadWord(s);
        const uint32_t p1 = LoadWord(s + 4);
        const uint32_t p2 = LoadWord(s + 8);
        const uint32_t p3 = LoadWord(s + 12);
        StoreWord(d, (p0 & 0xFFFFFFu) | p1 << 24);
        StoreWord(d + 4, ((p1 >> 8) & 0xFFFFu) | p2 << 16);
        StoreWord(d + 8, ((p2 >> 16) & 0xFFu) | p3 << 8);
    }
    for (; x < n; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// n pixels blue, green, red from s to blue, green, red, 0xFF (opaque) at d.
inline void CopyBgrToBgrx(const uint8_t* s, uint8_t* d, int32_t n) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    int32_t x = 0;
    for (; x + 4 <= n; x += 4, s += 12, d += 16) {
        const uint32_t w0 = LoadWord(s);
        const uint32_t w1 = LoadWord(s + 4);
        const uint32_t w2 = LoadWord(s + 8);
        StoreWord(d, w0 | kOpaque);
        StoreWord(d + 4, (w0 >> 24) | (w1 << 8) | kOpaque);
        StoreWord(d + 8, (w1 >> 16) | (w2 << 16) | kOpaque);
        StoreWord(d + 12, (w2 >> 8) | kOpaque);
    }
    for (; x < n; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0xFF;
    }
}

// n pixels red, green, blue from s to blue, green, red, 0xFF (opaque) at d. Each pixel but the
// last is read as a word whose byte swap puts blue, green and red in place.
inline void CopyRgbToBgrx(const uint8_t* s, uint8_t* d, int32_t n) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    int32_t x = 0;
    for (; x + 1 < n; ++x, s += 3, d += 4) {
        StoreWord(d, (__builtin_bswap32(LoadWord(s)) >> 8) | kOpaque);
    }
    if (x < n) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 0xFF;
    }
}

// n pixels blue, green, red, x from s to red, green, blue at d (the fourth byte is dropped).
inline void CopyBgrxToRgb(const uint8_t* s, uint8_t* d, int32_t n) {
    const auto rgb = [](uint32_t p) { return __builtin_bswap32(p) >> 8; };
    int32_t x = 0;
    for (; x + 4 <= n; x += 4, s += 16, d += 12) {
        const uint32_t p0 = rgb(LoadWord(s));
        const uint32_t p1 = rgb(LoadWord(s + 4));
        const uint32_t p2 = rgb(LoadWord(s + 8));
        const uint32_t p3 = rgb(LoadWord(s + 12));
        StoreWord(d, p0 | p1 << 24);
        StoreWord(d + 4, (p1 >> 8) | p2 << 16);
        StoreWord(d + 8, (p2 >> 16) | p3 << 8);
    }
    for (; x < n; ++x, s += 4, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

} // namespace orv::imaging
