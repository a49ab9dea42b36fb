/*
 * Diffuses a grey picture to black and white one strip of columns per Columns call. Within a strip
 * it walks the rows, keeping the previous and current row's errors in two small buffers. The
 * left-column vectors carry each strip's last column of errors into the next call.
 */
#include "picturebox/imaging/PointOpsDiffusion.h"

#include <algorithm>

namespace orv::imaging {

namespace {

// Integer division truncates toward zero, so an error of -100 at weight 7 adds -43; the sum is
// clamped after every share.
inline int32_t AddShare(int32_t v, int32_t error, int32_t weight) {
    return std::clamp(v + error * weight / 16, 0, 255);
}

} // namespace

BlackAndWhiteDiffusion::BlackAndWhiteDiffusion(const Bgr24View& target, const Bgr24View& work)
    : m_target(target), m_work(work),
      m_leftColumn(static_cast<size_t>(std::max(0, target.height)), 0),
      m_nextLeftColumn(static_cast<size_t>(std::max(0, target.height)), 0) {}

void BlackAndWhiteDiffusion::Columns(int32_t xBegin, int32_t xEnd) {
    const int32_t w = m_target.width;
    const int32_t h = m_target.height;
    const size_t n = static_cast<size_t>(xEnd - xBegin + 1);
    m_previousRow.assign(n, 0);
    m_currentRow.assign(n, 0);
    for (int32_t y = 0; y < h; ++y) {
        int16_t* prev = m_previousRow.data();
        int16_t* cur = m_currentRow.data();
        // Slot 0 is the column left of the strip. After the swap, prev[0] holds that column's
        // error one row down.
        cur[0] = m_leftColumn[static_cast<size_t>(y)];
        uint8_t* t = m_target.Pixel(xBegin, y);
        uint8_t* o = m_work.Pixel(xBegin, y);
        for (int32_t x = xBegin; x < xEnd; ++x, t += 3, o += 3) {
            const size_t i = static_cast<size_t>(x - xBegin + 1);
            int32_t v = t[0];
            const bool receivesFromBelow = y >= 1 && x > 0 && x < w - 1;
            if (receivesFromBelow) {
                v = AddShare(v, prev[i - 1], 1);
            }
            if (x >= 1 && x <= w - 2) {
                v = AddShare(v, cur[i - 1], 7);
            }
            if (receivesFromBelow) {
                v = AddShare(v, prev[i], 5);
            }
            uint8_t out;
            int32_t error;
            // For example, v = 10 gives black with error 0, and v = 200 gives white with error
            // -73.
            if (v <= 128) {
                out = 0;
                error = v > 16 ? v : 0;
            } else {
                out = 255;
                error = 127 - v;
            }
            cur[i] = static_cast<int16_t>(error);
            t[0] = t[1] = t[2] = out;
            o[0] = o[1] = o[2] = out;
        }
        // The strip's last column of errors becomes the next strip's left column through the swap
        // below.
        m_nextLeftColumn[static_cast<size_t>(y)] = cur[n - 1];
        std::swap(m_previousRow, m_currentRow);
    }
    std::swap(m_leftColumn, m_nextLeftColumn);
}

} // namespace orv::imaging
