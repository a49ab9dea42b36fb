#include "picturebox/imaging/PaletteReduce.h"

#include "common/core/OrvError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace orv::imaging {
namespace {

const std::string kApplyingPalette = "Applying Palette";
const std::string kErrorSource = "OrvPictureBox.cImageProcess";

// The colour cube is cut into kCellsPerAxis^3 cells of kCellSize^3 colours each.
constexpr int32_t kCellShift = 3;
constexpr int32_t kCellSize = 1 << kCellShift;
constexpr int32_t kCellsPerAxis = 256 / kCellSize;

inline int32_t CellOf(uint8_t red, uint8_t green, uint8_t blue) {
    return ((red >> kCellShift) * kCellsPerAxis + (green >> kCellShift)) * kCellsPerAxis +
           (blue >> kCellShift);
}

inline uint8_t ClampByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Smallest value of |t - j| - |t - i| for t in lo..hi. The function is monotone in t, so the
// smallest value lies at one end of the range.
inline int32_t MinGain(int32_t lo, int32_t hi, int32_t j, int32_t i) {
    return std::min(std::abs(lo - j) - std::abs(lo - i), std::abs(hi - j) - std::abs(hi - i));
}

// The cell search behind PaletteLookup, kept here so that the passes below call it inline.
class CellLookup {
public:
    explicit CellLookup(const cPalette& palette)
        : m_cells(static_cast<size_t>(kCellsPerAxis) * kCellsPerAxis * kCellsPerAxis, 0),
          m_entries(palette.Entries()) {
        // Slot 0 is never a list start, so an even cell value 0 can mean "not built".
        m_lists.push_back(0);
    }

    const cPalette::Entry& Entry(int32_t index) const {
        return m_entries[static_cast<size_t>(index - 1)];
    }

    int32_t Closest(uint8_t red, uint8_t green, uint8_t blue) {
        const int32_t cell = CellOf(red, green, blue);
        uint32_t value = m_cells[static_cast<size_t>(cell)];
        if (value == 0) {
            value = Build(cell);
        }
        if (value & 1u) {
            return static_cast<int32_t>(value >> 1);
        }
        const int32_t* list = m_lists.data() + (value >> 1);
        return Scan(std::span<const int32_t>(list + 1, static_cast<size_t>(list[0])), red, green,
                    blue);
    }

private:
    // The plain scan of cPalette::ClosestIndex over the entries whose indices are listed.
    int32_t Scan(std::span<const int32_t> indices, int32_t red, int32_t green, int32_t blue) const {
        int32_t best = 0;
        int32_t bestDistance = cPalette::kNoEntryDistance;
        for (const int32_t i : indices) {
            const cPalette::Entry& e = m_entries[static_cast<size_t>(i - 1)];
            const int32_t distance =
                std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
            if (distance == 0) {
                return i;
            }
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Lists, in index order, every entry that can be the answer somewhere in the cell. With
    // a reference entry r (the answer at the cell's middle), an entry j can only win at a colour
    // p when d(p, j) <= d(p, r); the least of d(p, j) - d(p, r) over the cell splits into one
    // term per channel, each least at an end of the cell's range, so the test is exact and no
    // possible answer is left out. Scanning the list with the plain rule then gives the plain
    // scan's answer, ties included.
    uint32_t Build(int32_t cell) {
        const int32_t rLo = (cell / (kCellsPerAxis * kCellsPerAxis)) * kCellSize;
        const int32_t gLo = (cell / kCellsPerAxis % kCellsPerAxis) * kCellSize;
        const int32_t bLo = (cell % kCellsPerAxis) * kCellSize;
        const int32_t half = kCellSize / 2;
        const int32_t count = static_cast<int32_t>(m_entries.size());
        std::vector<int32_t> all(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            all[static_cast<size_t>(i)] = i + 1;
        }
        // The middle of a cell is no corner of the cube, so it has an answer unless the palette
        // is empty, and then the list stays empty.
        const int32_t ref = Scan(all, rLo + half, gLo + half, bLo + half);
        std::vector<int32_t> candidates;
        if (ref != 0) {
            const cPalette::Entry& r = m_entries[static_cast<size_t>(ref - 1)];
            const int32_t span = kCellSize - 1;
            for (int32_t i = 1; i <= count; ++i) {
                const cPalette::Entry& e = m_entries[static_cast<size_t>(i - 1)];
                const int32_t gain = MinGain(rLo, rLo + span, e.red, r.red) +
                                     MinGain(gLo, gLo + span, e.green, r.green) +
                                     MinGain(bLo, bLo + span, e.blue, r.blue);
                if (gain <= 0) {
                    candidates.push_back(i);
                }
            }
        }
        // A cell holding a corner of the cube keeps its list even with one entry: the corner
        // may lie at the rejected distance 765 from it, which only the scan notices.
        const int32_t last = 256 - kCellSize;
        const bool cornerCell =
            (rLo == 0 || rLo == last) && (gLo == 0 || gLo == last) && (bLo == 0 || bLo == last);
        uint32_t value;
        if (candidates.size() == 1 && !cornerCell) {
            value = (static_cast<uint32_t>(candidates[0]) << 1) | 1u;
        } else {
            value = static_cast<uint32_t>(m_lists.size()) << 1;
            m_lists.push_back(static_cast<int32_t>(candidates.size()));
            m_lists.insert(m_lists.end(), candidates.begin(), candidates.end());
        }
        m_cells[static_cast<size_t>(cell)] = value;
        return value;
    }

    // Per cell: 0 when not yet built; odd = a single answer (value >> 1); even = 2 x (start of
    // the cell's candidate list in m_lists), the list starting with its length.
    std::vector<uint32_t> m_cells;
    std::vector<int32_t> m_lists;
    std::vector<cPalette::Entry> m_entries;
};

} // namespace

struct PaletteLookup::Impl {
    explicit Impl(const cPalette& palette) : lookup(palette) {}
    CellLookup lookup;
};

PaletteLookup::PaletteLookup(const cPalette& palette) : m_impl(std::make_unique<Impl>(palette)) {}

PaletteLookup::~PaletteLookup() = default;

int32_t PaletteLookup::ClosestIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return m_impl->lookup.Closest(red, green, blue);
}

void CheckPaletteUsable(const cPalette& palette) {
    if (palette.Count() == 0) {
        throw OrvError(kErrInvalidProcedureCall, "The palette has no entries.", kErrorSource);
    }
    // Only a cube corner can lie at distance 765 from an entry, so the corners are the only
    // colours that can be left without an answer.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const int32_t r = (corner & 4) ? 255 : 0;
        const int32_t g = (corner & 2) ? 255 : 0;
        const int32_t b = (corner & 1) ? 255 : 0;
        if (palette.ClosestIndex(r, g, b) == 0) {
            throw OrvError(kErrInvalidProcedureCall,
                           "The palette has no entry near the colour " + std::to_string(r) + ", " +
                               std::to_string(g) + ", " + std::to_string(b) + ".",
                           kErrorSource);
        }
    }
}

void ApplyPaletteDiffusion(const Bgr24View& target, const Bgr24View& work, const cPalette& palette,
                           ProgressSink& sink) {
    if (target.width != work.width || target.height != work.height) {
        throw OrvError(kErrInvalidProcedureCall,
                       "The work picture must have the size of the picture.", kErrorSource);
    }
    CheckPaletteUsable(palette);
    const int64_t start = MillisecondTimer();
    const int32_t w = target.width;
    const int32_t h = target.height;
    sink.InitProgress(3 * w - 3, kApplyingPalette);
    CellLookup lookup(palette);
    for (int32_t x = 0; x < w; ++x) {
        const bool shareRight = x <= w - 3;
        const bool shareUp = x > 0 && x < w - 1;
        // The share that pixel y - 1 sends up to pixel y, added once the share from the left
        // (already stored in the pixel) is in, as the column-outer order adds them.
        int32_t upBlue = 0;
        int32_t upGreen = 0;
        int32_t upRed = 0;
        bool pendingUp = false;
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* t = target.Pixel(x, y);
            int32_t blue = t[0];
            int32_t green = t[1];
            int32_t red = t[2];
            if (pendingUp) {
                blue = ClampByte(blue + upBlue);
                green = ClampByte(green + upGreen);
                red = ClampByte(red + upRed);
                pendingUp = false;
            }
            const cPalette::Entry& e =
                lookup.Entry(lookup.Closest(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                            static_cast<uint8_t>(blue)));
            uint8_t* wp = work.Pixel(x, y);
            wp[0] = e.blue;
            wp[1] = e.green;
            wp[2] = e.red;
            const int32_t eBlue = blue - e.blue;
            const int32_t eGreen = green - e.green;
            const int32_t eRed = red - e.red;
            if (std::abs(eBlue) + std::abs(eGreen) + std::abs(eRed) <= 3) {
                continue;
            }
            if (shareRight) {
                t[3] = ClampByte(t[3] + 7 * eBlue / 16);
                t[4] = ClampByte(t[4] + 7 * eGreen / 16);
                t[5] = ClampByte(t[5] + 7 * eRed / 16);
            }
            if (shareUp && y < h - 1) {
                upBlue = 4 * eBlue / 16;
                upGreen = 4 * eGreen / 16;
                upRed = 4 * eRed / 16;
                pendingUp = true;
            }
        }
        sink.Progress(3 * x, kApplyingPalette);
    }
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(target.Row(y), work.Row(y), rowBytes);
    }
    sink.Complete(static_cast<int32_t>(MillisecondTimer() - start), kApplyingPalette);
}

void MapToPalette(const Bgr24View& picture, const cPalette& palette) {
    CheckPaletteUsable(palette);
    CellLookup lookup(palette);
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* p = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x, p += 3) {
            const cPalette::Entry& e = lookup.Entry(lookup.Closest(p[2], p[1], p[0]));
            p[0] = e.blue;
            p[1] = e.green;
            p[2] = e.red;
        }
    }
}

} // namespace orv::imaging
