#pragma once
// A 24-bit device-independent bitmap: bottom-up (memory row 0 is the bottom line of the
// picture), 3 bytes a pixel in blue, green, red order, every row padded to a multiple of 4
// bytes. All pixel passes of the image-processing engine read and write these bytes directly,
// addressed as (byte column, row) with row 0 the bottom line.
//
// Blits move pixels between the DIB and top-down 32-bit surfaces (the control's pictures and
// back buffer) in surface coordinates, where (0, 0) is the top-left corner.

#include "picturebox/imaging/LargeBuffer.h"
#include "picturebox/imaging/PixelView.h"

#include <cstdint>
#include <memory>

namespace orv {

class cDIBSection {
public:
    cDIBSection() = default;
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;
    cDIBSection(cDIBSection&&) noexcept = default;
    cDIBSection& operator=(cDIBSection&&) noexcept = default;
    ~cDIBSection() = default;

    // Releases any previous bitmap and allocates a zeroed lWidth x lHeight DIB. False (and
    // nothing held) when a size is not positive or the memory cannot be had.
    bool Create(int32_t lWidth, int32_t lHeight);

    // Sizes the DIB to the picture and copies it in; an empty picture leaves the DIB empty.
    void CreateFromPicture(const imaging::Bgrx32ConstView& picThis);

    // Copies from the surface at (lSrcLeft, lSrcTop) into the DIB at (0, 0), lSrcWidth x
    // lSrcHeight pixels (-1 = the DIB's width or height), clipped to both; source copy only.
    void LoadPictureBlt(const imaging::Bgrx32ConstView& src, int32_t lSrcLeft = 0,
                        int32_t lSrcTop = 0, int32_t lSrcWidth = -1, int32_t lSrcHeight = -1);

    // Copies from the DIB at (lSrcLeft, lSrcTop) onto the surface at (lDestLeft, lDestTop),
    // lDestWidth x lDestHeight pixels (-1 = the DIB's width or height), clipped to both. The
    // surface's fourth byte is set to 0xFF (opaque).
    void PaintPicture(const imaging::Bgrx32View& dst, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                      int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                      int32_t lSrcTop = 0) const;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t BytesPerScanLine() const { return m_bytesPerScanLine; }
    uint8_t* DIBSectionBitsPtr() const { return m_bits.get(); }
    bool IsEmpty() const { return !m_bits; }

    // The bottom-up pixel view of the whole DIB (row 0 = bottom line).
    imaging::Bgr24View View() const {
        return {m_bits.get(), m_width, m_height, m_bytesPerScanLine};
    }

    // A new DIB of the given size (height first) holding the picture resampled bilinearly in
    // single precision; null when the new DIB cannot be created. `threads` splits the rows
    // between that many threads; the bytes do not depend on it.
    std::unique_ptr<cDIBSection> Resample(int32_t lNewHeight, int32_t lNewWidth,
                                          int32_t threads = 1) const;

    void ClearUp();

    // Bytes of one row: width x 3 rounded up to a multiple of 4.
    static int32_t ScanLineBytes(int32_t width) { return (width * 3 + 3) & ~3; }

private:
    imaging::LargeBuffer m_bits;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bytesPerScanLine = 0;
};

} // namespace orv
