#include "picturebox/imaging/PaletteReduce.h"

#include "common/core/OrvError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <string>
#include <xmmintrin.h>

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

// Position of a colour inside its cell.
inline int32_t PlaceInCell(uint8_t red, uint8_t green, uint8_t blue) {
    constexpr int32_t kMask = kCellSize - 1;
    return ((red & kMask) << (2 * kCellShift)) | ((green & kMask) << kCellShift) | (blue & kMask);
}

// Smallest value of |t - j| - |t - i| for t in lo..hi. The function is monotone in t, so the
// smallest value lies at one end of the range.
inline int32_t MinGain(int32_t lo, int32_t hi, int32_t j, int32_t i) {
    return std::min(std::abs(lo - j) - std::abs(lo - i), std::abs(hi - j) - std::abs(hi - i));
}

// The cell search behind PaletteLookup, kept here so that the passes below call it inline.
// A cell is worked out the first time a colour in it is asked about, into a block of answers
// for all kCellSize^3 colours of the cell, so later questions are two table reads. Cells with
// a single possible answer share one block per answer, which keeps the tables small enough to
// stay in the caches; only cells on a border between entries get blocks of their own.
template <class Answer>
class CellLookup {
public:
    using AnswerType = Answer;
    static constexpr int32_t kColoursPerCell = kCellSize * kCellSize * kCellSize;
    static constexpr int32_t kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;

    explicit CellLookup(const cPalette& palette)
        : m_cellStart(static_cast<size_t>(kCellCount), -1),
          m_sharedStart(static_cast<size_t>(palette.Count()) + 1, -1),
          m_entries(palette.Entries()) {}

    int32_t Closest(uint8_t red, uint8_t green, uint8_t blue) {
        const int32_t cell = CellOf(red, green, blue);
        int32_t start = m_cellStart[static_cast<size_t>(cell)];
        if (start < 0) {
            start = Build(cell);
        }
        return m_answers[static_cast<size_t>(start + PlaceInCell(red, green, blue))];
    }

    // For passes that keep the tables in locals: a cell's block start (-1 until built), and
    // the answers, which move when a cell is built.
    const int32_t* CellStarts() const { return m_cellStart.data(); }
    const Answer* Answers() const { return m_answers.data(); }
    // Lists, in index order, every entry that can be the answer somewhere in the cell, then
    // answers each colour of the cell from that list. With a reference entry r (the answer at
    // the cell's middle), an entry j can only win at a colour p when d(p, j) <= d(p, r); the
    // least of d(p, j) - d(p, r) over the cell splits into one term per channel, each least at
    // an end of the cell's range, so the test is exact and no possible answer is left out.
    // Scanning the list with the plain rule then gives the plain scan's answer, ties included.
    int32_t Build(int32_t cell) {
        const int32_t rLo = (cell / (kCellsPerAxis * kCellsPerAxis)) * kCellSize;
        const int32_t gLo = (cell / kCellsPerAxis % kCellsPerAxis) * kCellSize;
        const int32_t bLo = (cell % kCellsPerAxis) * kCellSize;
        const int32_t last = kCellSize - 1;
        // The middle of a cell is no corner of the cube, so it has an answer unless the palette
        // is empty, and then the list stays empty.
        const int32_t ref =
            Scan(nullptr, rLo + kCellSize / 2, gLo + kCellSize / 2, bLo + kCellSize / 2);
        std::vector<int32_t> candidates;
        if (ref != 0) {
            const cPalette::Entry& r = m_entries[static_cast<size_t>(ref - 1)];
            for (size_t k = 0; k < m_entries.size(); ++k) {
                const cPalette::Entry& e = m_entries[k];
                const int32_t gain = MinGain(rLo, rLo + last, e.red, r.red) +
                                     MinGain(gLo, gLo + last, e.green, r.green) +
                                     MinGain(bLo, bLo + last, e.blue, r.blue);
                if (gain <= 0) {
                    candidates.push_back(static_cast<int32_t>(k) + 1);
                }
            }
        }
        // A cell holding a corner of the cube is always scanned: the corner may lie at the
        // rejected distance 765 from a lone candidate.
        const int32_t end = 256 - kCellSize;
        const bool cornerCell =
            (rLo == 0 || rLo == end) && (gLo == 0 || gLo == end) && (bLo == 0 || bLo == end);
        int32_t start;
        if (candidates.size() == 1 && !cornerCell) {
            int32_t& shared = m_sharedStart[static_cast<size_t>(candidates[0])];
            if (shared < 0) {
                shared = static_cast<int32_t>(m_answers.size());
                m_answers.resize(m_answers.size() + kColoursPerCell,
                                 static_cast<Answer>(candidates[0]));
            }
            start = shared;
        } else {
            start = static_cast<int32_t>(m_answers.size());
            for (int32_t dr = 0; dr <= last; ++dr) {
                for (int32_t dg = 0; dg <= last; ++dg) {
                    for (int32_t db = 0; db <= last; ++db) {
                        m_answers.push_back(
                            static_cast<Answer>(Scan(&candidates, rLo + dr, gLo + dg, bLo + db)));
                    }
                }
            }
        }
        m_cellStart[static_cast<size_t>(cell)] = start;
        return start;
    }

private:
    // The plain scan of cPalette::ClosestIndex over the listed entries (all when list is
    // null).
    int32_t Scan(const std::vector<int32_t>* list, int32_t red, int32_t green, int32_t blue) const {
        int32_t best = 0;
        int32_t bestDistance = cPalette::kNoEntryDistance;
        const size_t n = list ? list->size() : m_entries.size();
        for (size_t k = 0; k < n; ++k) {
            const int32_t i = list ? (*list)[k] : static_cast<int32_t>(k) + 1;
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

    std::vector<int32_t> m_cellStart;   // per cell: its block in m_answers, -1 until built
    std::vector<int32_t> m_sharedStart; // per entry: its shared block, -1 until needed
    std::vector<Answer> m_answers;      // blocks of kColoursPerCell answers
    std::vector<cPalette::Entry> m_entries;
};

} // namespace

struct PaletteLookup::Impl {
    explicit Impl(const cPalette& palette) : lookup(palette) {}
    // Answers as wide as any palette index needs.
    CellLookup<uint32_t> lookup;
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

namespace {

// Order of the diffusion. Pixel (x, y) needs only the share from its left neighbour (x - 1, y)
// and the one from below (x, y - 1), and it always adds them in that order (both wait aside
// until the pixel is mapped), so any order that visits the left and lower neighbours first
// gives the bytes of the plain column-by-column pass. The pass walks bands of kBand columns; inside
// a band, blocks of kRows rows; inside a block, strips of kStrip columns as a staircase (column x
// one row behind column x - 1), which gives the processor kStrip independent chains of work. A
// block's rows stay in the caches and address translation buffers while the strips cross it.
// Progress is raised, in order, for the columns of each finished band.
constexpr int32_t kStrip = 8;
constexpr int32_t kBand = 256;
constexpr int32_t kRows = 64;
constexpr int32_t kPrefetchBytes = 192;

inline uint32_t Load3(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

inline uint32_t Load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store3(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

inline void Store4(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A pixel (b | g << 8 | r << 16) as four 16-bit lanes blue, green, red, 0.
inline __m128i Widen(uint32_t bgr) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bgr)), _mm_setzero_si128());
}

// Per lane: v / 16 truncated toward zero, as integer division does.
inline __m128i TruncSixteenths(__m128i v) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16(15));
    return _mm_srai_epi16(_mm_add_epi16(v, bias), 4);
}

// Per lane: v clamped to 0..255.
inline __m128i ClampBytes(__m128i v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// The shares for one pixel (blue, green, red, 0 as 16-bit lanes), as kept between strips.
struct Shares {
    __m128i lanes;
};

// Where a column of the pass may send error, and whether its pixels may be moved as four bytes
// (the fourth belongs to the next pixel of the row); the last column moves exactly three, as
// its fourth byte is padding, the next row or past the end.
struct ColumnRule {
    bool shareRight;
    bool shareUp;
    bool wide;
};

// The tables one pixel is mapped with, held by the pass in locals.
template <class Answer>
struct MapTables {
    const int32_t* cellStart;
    const Answer* answers;   // moves when a cell is built
    const uint32_t* colours; // b | g << 8 | r << 16 by palette index
};

// One pixel: adds the share from the left, then the one from below (each sum clamped to
// 0..255), maps it to its palette colour in work, and returns the shares it sends to the right
// and up (zero when its error is at most 3 or the rule forbids them).
template <class Lookup>
[[gnu::always_inline]] inline void
DiffusePixel(const uint8_t* t, uint8_t* wp, ColumnRule rule, __m128i fromLeft, __m128i& up,
             __m128i& toRight, Lookup& lookup, MapTables<typename Lookup::AnswerType>& tables) {
    const __m128i value = ClampBytes(_mm_add_epi16(
        ClampBytes(_mm_add_epi16(Widen(rule.wide ? Load4(t) & 0xFFFFFFu : Load3(t)), fromLeft)),
        up));
    const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
    const auto cell =
        static_cast<int32_t>(((bgr >> 3) & 0x1F) | ((bgr >> 6) & 0x3E0) | ((bgr >> 9) & 0x7C00));
    int32_t at = tables.cellStart[cell];
    if (at < 0) [[unlikely]] {
        at = lookup.Build(cell);
        tables.answers = lookup.Answers();
    }
    const uint32_t mapped =
        tables.colours[tables.answers[at + static_cast<int32_t>((bgr & 7) | ((bgr >> 5) & 0x38) |
                                                                ((bgr >> 10) & 0x1C0))]];
    if (rule.wide) {
        Store4(wp, mapped);
    } else {
        Store3(wp, mapped);
    }
    // Sum of the absolute channel errors.
    const int distance = _mm_cvtsi128_si32(_mm_sad_epu8(
        _mm_cvtsi32_si128(static_cast<int>(bgr)), _mm_cvtsi32_si128(static_cast<int>(mapped))));
    toRight = _mm_setzero_si128();
    up = _mm_setzero_si128();
    if (distance > 3) {
        const __m128i error = _mm_sub_epi16(value, Widen(mapped));
        if (rule.shareRight) {
            toRight = TruncSixteenths(_mm_mullo_epi16(error, _mm_set1_epi16(7)));
        }
        if (rule.shareUp) {
            up = TruncSixteenths(_mm_slli_epi16(error, 2));
        }
    }
}

template <class Lookup>
void Diffuse(const Bgr24View& target, const Bgr24View& work, Lookup& lookup,
             const std::vector<cPalette::Entry>& entries, ProgressSink& sink) {
    const int32_t w = target.width;
    const int32_t h = target.height;
    // Everything the inner loops read is held in locals: their byte stores could otherwise
    // alias any member and force reloads.
    const uint8_t* const tData = target.data;
    uint8_t* const wData = work.data;
    const std::ptrdiff_t tStride = target.stride;
    const std::ptrdiff_t wStride = work.stride;
    // Index 0 never occurs (the palette is usable).
    std::vector<uint32_t> colourTable(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        colourTable[i + 1] = entries[i].blue | static_cast<uint32_t>(entries[i].green) << 8 |
                             static_cast<uint32_t>(entries[i].red) << 16;
    }
    MapTables<typename Lookup::AnswerType> tables{lookup.CellStarts(), lookup.Answers(),
                                                  colourTable.data()};
    constexpr ColumnRule kInside{true, true, true};
    // The shares travel in registers and small buffers, never through the picture, which is
    // only read: per row, the share the last column of a strip sends to the first column of
    // the next one; per column of the band, the share its last pixel of a block sends up.
    std::vector<Shares> rightCarry(static_cast<size_t>(h), Shares{_mm_setzero_si128()});
    std::vector<Shares> upCarry(static_cast<size_t>(kBand));
    for (int32_t xb = 0; xb < w; xb += kBand) {
        const int32_t bandEnd = std::min(w, xb + kBand);
        std::fill(upCarry.begin(), upCarry.end(), Shares{_mm_setzero_si128()});
        for (int32_t y0 = 0; y0 < h; y0 += kRows) {
            const int32_t rows = std::min(kRows, h - y0);
            for (int32_t x0 = xb; x0 < bandEnd; x0 += kStrip) {
                const int32_t n = std::min(kStrip, bandEnd - x0);
                ColumnRule rule[kStrip];
                __m128i up[kStrip];
                // right[k]: the share column k - 1 sent to the pixel column k handles next;
                // right[n] goes on to the next strip.
                __m128i right[kStrip + 1];
                for (int32_t k = 0; k < n; ++k) {
                    const int32_t x = x0 + k;
                    rule[k] = {x <= w - 3, x > 0 && x < w - 1, x < w - 1};
                    up[k] = upCarry[static_cast<size_t>(x - xb)].lanes;
                }
                // A full strip away from the picture's first and last two columns, in the
                // steps where all its columns are busy, runs unrolled with constant rules.
                const bool inside = n == kStrip && x0 > 0 && x0 + kStrip - 1 <= w - 3;
                const int32_t steadyBegin = inside ? kStrip - 1 : rows + n;
                const int32_t steadyEnd = inside ? rows : rows + n;
                // Step s handles row y0 + s - k of column x0 + k. Columns go right to left so
                // that each reads its share from the left before that column sends the next.
                for (int32_t s = 0; s < rows + n - 1; ++s) {
                    if (s == steadyBegin) {
                        for (; s < steadyEnd; ++s) {
                            const uint8_t* t = tData + (y0 + s) * tStride + 3 * x0;
                            uint8_t* wp = wData + (y0 + s) * wStride + 3 * x0;
                            right[0] = rightCarry[static_cast<size_t>(y0 + s)].lanes;
#pragma GCC unroll 8
                            for (int32_t k = kStrip - 1; k >= 0; --k) {
                                DiffusePixel(t + k * (3 - tStride), wp + k * (3 - wStride), kInside,
                                             right[k], up[k], right[k + 1], lookup, tables);
                            }
                            rightCarry[static_cast<size_t>(y0 + s - (kStrip - 1))].lanes =
                                right[kStrip];
                            _mm_prefetch(reinterpret_cast<const char*>(t) + kPrefetchBytes,
                                         _MM_HINT_T0);
                            _mm_prefetch(reinterpret_cast<const char*>(wp) + kPrefetchBytes,
                                         _MM_HINT_T0);
                        }
                        if (s >= rows + n - 1) {
                            break;
                        }
                    }
                    const int32_t kFirst = std::max(0, s - (rows - 1));
                    const int32_t kEnd = std::min(n, s + 1);
                    for (int32_t k = kEnd - 1; k >= kFirst; --k) {
                        const std::ptrdiff_t y = y0 + s - k;
                        const uint8_t* t = tData + y * tStride + 3 * (x0 + k);
                        uint8_t* wp = wData + y * wStride + 3 * (x0 + k);
                        if (k == 0) {
                            // The strips of a block walk each row left to right, a cache line
                            // at a time; fetch the row's later lines before they are needed.
                            _mm_prefetch(reinterpret_cast<const char*>(t) + kPrefetchBytes,
                                         _MM_HINT_T0);
                            _mm_prefetch(reinterpret_cast<const char*>(wp) + kPrefetchBytes,
                                         _MM_HINT_T0);
                            right[0] = rightCarry[static_cast<size_t>(y)].lanes;
                        }
                        DiffusePixel(t, wp, rule[k], right[k], up[k], right[k + 1], lookup, tables);
                        if (k == n - 1) {
                            rightCarry[static_cast<size_t>(y)].lanes = right[n];
                        }
                    }
                }
                for (int32_t k = 0; k < n; ++k) {
                    upCarry[static_cast<size_t>(x0 + k - xb)].lanes = up[k];
                }
            }
        }
        for (int32_t x = xb; x < bandEnd; ++x) {
            sink.Progress(3 * x, kApplyingPalette);
        }
    }
}

} // namespace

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
    // Byte answers keep the tables small whenever the palette allows.
    if (palette.Count() <= UINT8_MAX) {
        CellLookup<uint8_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), sink);
    } else {
        CellLookup<uint32_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), sink);
    }
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(target.Row(y), work.Row(y), rowBytes);
    }
    sink.Complete(static_cast<int32_t>(MillisecondTimer() - start), kApplyingPalette);
}

void MapToPalette(const Bgr24View& picture, const cPalette& palette) {
    CheckPaletteUsable(palette);
    CellLookup<uint32_t> lookup(palette);
    const std::vector<cPalette::Entry>& entries = palette.Entries();
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* p = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x, p += 3) {
            const cPalette::Entry& e =
                entries[static_cast<size_t>(lookup.Closest(p[2], p[1], p[0]) - 1)];
            p[0] = e.blue;
            p[1] = e.green;
            p[2] = e.red;
        }
    }
}

} // namespace orv::imaging
