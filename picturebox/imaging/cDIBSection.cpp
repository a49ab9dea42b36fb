/*
 * Allocation and blits of the bottom-up 24-bit DIB. Create sizes each row with ScanLineBytes and
 * only records the size once the buffer exists; every other method returns early on an empty DIB.
 * LoadPictureBlt and PaintPicture clip both rectangles, then map each top-down surface row to the
 * bottom-up memory row and convert between 4-byte and 3-byte pixels one row at a time. Resample
 * creates a new DIB and fills it by a plain copy or by ResampleBilinear.
 */
#include "picturebox/imaging/cDIBSection.h"

#include "picturebox/imaging/ResampleBilinear.h"
#include "picturebox/imaging/RowCopy.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

bool cDIBSection::Create(int32_t lWidth, int32_t lHeight) {
    // Clearing first means a failed Create leaves the DIB empty rather than holding an old bitmap.
    ClearUp();
    // Row bytes must fit a Long, as the stride rule computes them in 32 bits.
    if (lWidth <= 0 || lHeight <= 0 || lWidth > (INT32_MAX - 3) / 3) {
        return false;
    }
    const int32_t stride = ScanLineBytes(lWidth);
    // The product is taken in size_t, so stride * height cannot overflow 32 bits.
    const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(lHeight);
    m_bits = imaging::AllocateLargeBuffer(bytes);
    if (!m_bits) {
        return false;
    }
    m_width = lWidth;
    m_height = lHeight;
    m_bytesPerScanLine = stride;
    return true;
}

void cDIBSection::CreateFromPicture(const imaging::Bgrx32ConstView& picThis) {
    if (picThis.Empty()) {
        ClearUp();
        return;
    }
    // If Create fails, the DIB stays empty and nothing is copied.
    if (Create(picThis.width, picThis.height)) {
        LoadPictureBlt(picThis);
    }
}

void cDIBSection::LoadPictureBlt(const imaging::Bgrx32ConstView& src, int32_t lSrcLeft,
                                 int32_t lSrcTop, int32_t lSrcWidth, int32_t lSrcHeight) {
    if (IsEmpty() || src.Empty()) {
        return;
    }
    int32_t w = lSrcWidth < 0 ? m_width : lSrcWidth;
    int32_t h = lSrcHeight < 0 ? m_height : lSrcHeight;
    int32_t dx = 0;
    int32_t dy = 0;
    // Clip against the source surface and against the DIB (destination at 0, 0).
    if (lSrcLeft < 0) {
        dx = -lSrcLeft;
        w += lSrcLeft;
        lSrcLeft = 0;
    }
    if (lSrcTop < 0) {
        dy = -lSrcTop;
        h += lSrcTop;
        lSrcTop = 0;
    }
    // After the shifts, w is cut to what remains in the source and in the DIB; a result of zero or
    // less copies nothing.
    w = std::min({w, src.width - lSrcLeft, m_width - dx});
    h = std::min({h, src.height - lSrcTop, m_height - dy});
    if (w <= 0 || h <= 0) {
        return;
    }
    const imaging::Bgr24View dib = View();
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* s = src.Pixel(lSrcLeft, lSrcTop + row);
        // Surface row (dy + row) from the top is DIB memory row height - 1 - (dy + row).
        imaging::CopyBgrxToBgr(s, dib.Pixel(dx, m_height - 1 - (dy + row)), w);
    }
}

void cDIBSection::PaintPicture(const imaging::Bgrx32View& dst, int32_t lDestLeft, int32_t lDestTop,
                               int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                               int32_t lSrcTop) const {
    if (IsEmpty() || dst.Empty()) {
        return;
    }
    int32_t w = lDestWidth < 0 ? m_width : lDestWidth;
    int32_t h = lDestHeight < 0 ? m_height : lDestHeight;
    // Clip against the DIB (source) and the surface (destination), moving both origins alike.
    if (lSrcLeft < 0) {
        // The source origin is shifted first and the destination second. Example lDestLeft = -3,
        // lSrcLeft = 2: the surface copy starts at column 0, reads from DIB column 5, and w
        // shrinks by 3.
        lDestLeft -= lSrcLeft;
        w += lSrcLeft;
        lSrcLeft = 0;
    }
    if (lSrcTop < 0) {
        lDestTop -= lSrcTop;
        h += lSrcTop;
        lSrcTop = 0;
    }
    if (lDestLeft < 0) {
        lSrcLeft -= lDestLeft;
        w += lDestLeft;
        lDestLeft = 0;
    }
    if (lDestTop < 0) {
        lSrcTop -= lDestTop;
        h += lDestTop;
        lDestTop = 0;
    }
    w = std::min({w, m_width - lSrcLeft, dst.width - lDestLeft});
    h = std::min({h, m_height - lSrcTop, dst.height - lDestTop});
    if (w <= 0 || h <= 0) {
        return;
    }
    const imaging::Bgr24View dib = View();
    for (int32_t row = 0; row < h; ++row) {
        // Top-down row lSrcTop + row is bottom-up memory row m_height - 1 - (lSrcTop + row).
        const uint8_t* s = dib.Pixel(lSrcLeft, m_height - 1 - (lSrcTop + row));
        imaging::CopyBgrToBgrx(s, dst.Pixel(lDestLeft, lDestTop + row), w);
    }
}

std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t lNewHeight, int32_t lNewWidth,
                                                   int32_t threads) const {
    auto out = std::make_unique<cDIBSection>();
    // A size that is not positive, or failed memory, gives null.
    if (!out->Create(lNewWidth, lNewHeight)) {
        return nullptr;
    }
    // An empty source returns the newly created, unfilled DIB.
    if (IsEmpty()) {
        return out;
    }
    // Equal widths mean equal strides, so the whole buffer is copied byte for byte.
    if (lNewWidth == m_width && lNewHeight == m_height) {
        std::memcpy(out->m_bits.get(), m_bits.get(),
                    static_cast<std::size_t>(m_bytesPerScanLine) * m_height);
        return out;
    }
    imaging::ResampleBilinear(View(), out->View(), threads);
    return out;
}

void cDIBSection::ClearUp() {
    // Every field is reset, so IsEmpty, the sizes and View agree on an empty DIB.
    m_bits.reset();
    m_width = 0;
    m_height = 0;
    m_bytesPerScanLine = 0;
}

} // namespace orv
