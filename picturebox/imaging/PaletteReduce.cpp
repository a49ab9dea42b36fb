#include "picturebox/imaging/PaletteReduce.h"

#include "common/core/OrvError.h"
#include "common/core/SteadyClock.h"
#include "picturebox/imaging/LargeBuffer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cpuid.h>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <new>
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
          m_answers(AllocateLargeBuffer(size_t{kCellCount} * kColoursPerCell * sizeof(Answer))),
          m_entries(palette.Entries()), m_pools(kCellCount / 8), m_poolBuilt(kCellCount / 8) {
        if (!m_answers) {
            throw std::bad_alloc();
        }
        // The channels by blocks of four entries (four reds, four greens, four blues), the last
        // block filled up with entries too far away to be nearest or a candidate anywhere.
        constexpr int32_t kFar = 100000;
        m_channels.assign((m_entries.size() + 3) / 4 * 12, kFar);
        for (size_t k = 0; k < m_entries.size(); ++k) {
            int32_t* block = m_channels.data() + k / 4 * 12 + k % 4;
            block[0] = m_entries[k].red;
            block[4] = m_entries[k].green;
            block[8] = m_entries[k].blue;
        }
    }

    int32_t Closest(uint8_t red, uint8_t green, uint8_t blue) {
        const int32_t cell = CellOf(red, green, blue);
        int32_t start = m_cellStart[static_cast<size_t>(cell)];
        if (start < 0) {
            start = Build(cell);
        }
        return Answers()[start + PlaceInCell(red, green, blue)];
    }

    // For passes that keep the tables in locals: a cell's block start (-1 until built), and
    // the answers, which stay in place as cells are built.
    const int32_t* CellStarts() const { return m_cellStart.data(); }
    const Answer* Answers() const { return reinterpret_cast<const Answer*>(m_answers.get()); }
    // Lists, in index order, every entry that can be the answer somewhere in the cell, then
    // answers each colour of the cell from that list. With a reference entry r (the answer at
    // the cell's middle), an entry j can only win at a colour p when d(p, j) <= d(p, r); the
    // least of d(p, j) - d(p, r) over the cell splits into one term per channel, each least at
    // an end of the cell's range, so the test is exact and no possible answer is left out.
    // Scanning the list with the plain rule then gives the plain scan's answer, ties included.
    // The same test over a group of 2 x 2 x 2 cells, against the whole palette, gives the pool
    // the cell's own test then runs over: every entry that can win in the cell is in it, and so
    // are all entries tied with the answer at the cell's middle.
    int32_t Build(int32_t cell) {
        const int32_t rLo = (cell / (kCellsPerAxis * kCellsPerAxis)) * kCellSize;
        const int32_t gLo = (cell / kCellsPerAxis % kCellsPerAxis) * kCellSize;
        const int32_t bLo = (cell % kCellsPerAxis) * kCellSize;
        const std::vector<int32_t>& pool = Pool(rLo, gLo, bLo);
        // The middle of a cell is no corner of the cube, so it has an answer unless the palette
        // is empty, and then the list stays empty.
        const int32_t ref =
            Scan(pool, rLo + kCellSize / 2, gLo + kCellSize / 2, bLo + kCellSize / 2);
        std::vector<int32_t> candidates;
        if (ref != 0) {
            const cPalette::Entry& r = m_entries[static_cast<size_t>(ref - 1)];
            const int32_t last = kCellSize - 1;
            for (const int32_t i : pool) {
                const cPalette::Entry& e = m_entries[static_cast<size_t>(i - 1)];
                const int32_t gain = MinGain(rLo, rLo + last, e.red, r.red) +
                                     MinGain(gLo, gLo + last, e.green, r.green) +
                                     MinGain(bLo, bLo + last, e.blue, r.blue);
                if (gain <= 0) {
                    candidates.push_back(i);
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
                shared = NewBlock();
                std::fill_n(MutableAnswers() + shared, kColoursPerCell,
                            static_cast<Answer>(candidates[0]));
            }
            start = shared;
        } else {
            start = NewBlock();
            AnswerCell(candidates, rLo, gLo, bLo, MutableAnswers() + start);
        }
        m_cellStart[static_cast<size_t>(cell)] = start;
        return start;
    }

private:
    // The candidates of the group of 2 x 2 x 2 cells holding the cell from (rLo, gLo, bLo),
    // from the whole palette, worked out the first time the group is asked about.
    const std::vector<int32_t>& Pool(int32_t rLo, int32_t gLo, int32_t bLo) {
        constexpr int32_t kSpan = 2 * kCellSize;
        constexpr int32_t kGroupsPerAxis = kCellsPerAxis / 2;
        const int32_t group =
            ((rLo / kSpan) * kGroupsPerAxis + gLo / kSpan) * kGroupsPerAxis + bLo / kSpan;
        std::vector<int32_t>& pool = m_pools[static_cast<size_t>(group)];
        if (!m_poolBuilt[static_cast<size_t>(group)]) {
            m_poolBuilt[static_cast<size_t>(group)] = true;
            const int32_t r0 = rLo / kSpan * kSpan;
            const int32_t g0 = gLo / kSpan * kSpan;
            const int32_t b0 = bLo / kSpan * kSpan;
            const int32_t ref = MiddleAnswer(r0 + kSpan / 2, g0 + kSpan / 2, b0 + kSpan / 2);
            if (ref != 0) {
                ListCandidates(m_entries[static_cast<size_t>(ref - 1)], r0, g0, b0, kSpan, pool);
            }
        }
        return pool;
    }

    // The plain scan of cPalette::ClosestIndex over the listed entries.
    int32_t Scan(const std::vector<int32_t>& list, int32_t red, int32_t green, int32_t blue) const {
        int32_t best = 0;
        int32_t bestDistance = cPalette::kNoEntryDistance;
        for (const int32_t i : list) {
            const cPalette::Entry& e = m_entries[static_cast<size_t>(i - 1)];
            const int32_t distance =
                std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Takes the next block of answers; returns its start.
    int32_t NewBlock() {
        const int32_t start = m_usedAnswers;
        m_usedAnswers += kColoursPerCell;
        return start;
    }

    Answer* MutableAnswers() { return reinterpret_cast<Answer*>(m_answers.get()); }

    // Answers the colours of a cell, blue inner, from its candidates: the rule of Scan below
    // (the first entry at the least distance; distances of kNoEntryDistance never answer) for
    // the cell's eight blue values at once.
    void AnswerCell(const std::vector<int32_t>& candidates, int32_t rLo, int32_t gLo, int32_t bLo,
                    Answer* out) const {
        static_assert(kCellSize == 8);
        const __m128i zero = _mm_setzero_si128();
        const __m128i bluesLo = _mm_setr_epi32(bLo, bLo + 1, bLo + 2, bLo + 3);
        const __m128i bluesHi = _mm_add_epi32(bluesLo, _mm_set1_epi32(4));
        for (int32_t red = rLo; red < rLo + kCellSize; ++red) {
            for (int32_t green = gLo; green < gLo + kCellSize; ++green) {
                __m128i bestLo = zero;
                __m128i bestHi = zero;
                __m128i bestDistanceLo = _mm_set1_epi32(cPalette::kNoEntryDistance);
                __m128i bestDistanceHi = bestDistanceLo;
                for (const int32_t i : candidates) {
                    const cPalette::Entry& e = m_entries[static_cast<size_t>(i - 1)];
                    const __m128i base =
                        _mm_set1_epi32(std::abs(red - e.red) + std::abs(green - e.green));
                    const __m128i blue = _mm_set1_epi32(e.blue);
                    const __m128i index = _mm_set1_epi32(i);
                    const auto update = [&](__m128i blues, __m128i& best, __m128i& bestDistance) {
                        const __m128i distance =
                            _mm_add_epi32(base, Abs32(_mm_sub_epi32(blues, blue)));
                        const __m128i closer = _mm_cmplt_epi32(distance, bestDistance);
                        best = Select(closer, index, best);
                        bestDistance = Select(closer, distance, bestDistance);
                    };
                    update(bluesLo, bestLo, bestDistanceLo);
                    update(bluesHi, bestHi, bestDistanceHi);
                }
                alignas(16) int32_t best[kCellSize];
                _mm_store_si128(reinterpret_cast<__m128i*>(best), bestLo);
                _mm_store_si128(reinterpret_cast<__m128i*>(best + 4), bestHi);
                for (int32_t k = 0; k < kCellSize; ++k) {
                    *out++ = static_cast<Answer>(best[k]);
                }
            }
        }
    }

    // |v| per 32-bit lane.
    static __m128i Abs32(__m128i v) {
        const __m128i negative = _mm_srai_epi32(v, 31);
        return _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
    }

    // Per lane: a where mask is set, else b.
    static __m128i Select(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }

    // cPalette::ClosestIndex of one colour, four entries at a time: each lane keeps the first
    // entry at its least distance, and the lanes then agree on the least distance and, among
    // the lanes at it, the first entry.
    int32_t MiddleAnswer(int32_t red, int32_t green, int32_t blue) const {
        const __m128i r = _mm_set1_epi32(red);
        const __m128i g = _mm_set1_epi32(green);
        const __m128i b = _mm_set1_epi32(blue);
        __m128i best = _mm_setzero_si128();
        __m128i bestDistance = _mm_set1_epi32(cPalette::kNoEntryDistance);
        __m128i index = _mm_setr_epi32(1, 2, 3, 4);
        for (size_t at = 0; at < m_channels.size(); at += 12) {
            const __m128i* block = reinterpret_cast<const __m128i*>(m_channels.data() + at);
            const __m128i distance =
                _mm_add_epi32(_mm_add_epi32(Abs32(_mm_sub_epi32(r, _mm_loadu_si128(block))),
                                            Abs32(_mm_sub_epi32(g, _mm_loadu_si128(block + 1)))),
                              Abs32(_mm_sub_epi32(b, _mm_loadu_si128(block + 2))));
            const __m128i closer = _mm_cmplt_epi32(distance, bestDistance);
            best = Select(closer, index, best);
            bestDistance = Select(closer, distance, bestDistance);
            index = _mm_add_epi32(index, _mm_set1_epi32(4));
        }
        alignas(16) int32_t lanes[4];
        alignas(16) int32_t distances[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
        _mm_store_si128(reinterpret_cast<__m128i*>(distances), bestDistance);
        int32_t answer = 0;
        int32_t least = cPalette::kNoEntryDistance;
        for (int32_t k = 0; k < 4; ++k) {
            if (lanes[k] != 0 &&
                (distances[k] < least || (distances[k] == least && lanes[k] < answer))) {
                answer = lanes[k];
                least = distances[k];
            }
        }
        return answer;
    }

    // Appends, in index order, the entries that can be nearer than the reference entry r (or
    // as near) somewhere in the cube of `span` colours a side from (rLo, gLo, bLo): the test
    // of Build, four entries at a time.
    void ListCandidates(const cPalette::Entry& r, int32_t rLo, int32_t gLo, int32_t bLo,
                        int32_t span, std::vector<int32_t>& candidates) const {
        const int32_t last = span - 1;
        const int32_t lows[3] = {rLo, gLo, bLo};
        const int32_t refs[3] = {r.red, r.green, r.blue};
        __m128i lo[3];
        __m128i hi[3];
        __m128i refLo[3];
        __m128i refHi[3];
        for (int32_t c = 0; c < 3; ++c) {
            lo[c] = _mm_set1_epi32(lows[c]);
            hi[c] = _mm_set1_epi32(lows[c] + last);
            refLo[c] = _mm_set1_epi32(std::abs(lows[c] - refs[c]));
            refHi[c] = _mm_set1_epi32(std::abs(lows[c] + last - refs[c]));
        }
        for (size_t at = 0; at < m_channels.size(); at += 12) {
            const __m128i* block = reinterpret_cast<const __m128i*>(m_channels.data() + at);
            __m128i gain = _mm_setzero_si128();
            for (int32_t c = 0; c < 3; ++c) {
                const __m128i e = _mm_loadu_si128(block + c);
                const __m128i atLo = _mm_sub_epi32(Abs32(_mm_sub_epi32(lo[c], e)), refLo[c]);
                const __m128i atHi = _mm_sub_epi32(Abs32(_mm_sub_epi32(hi[c], e)), refHi[c]);
                gain = _mm_add_epi32(gain, Select(_mm_cmplt_epi32(atLo, atHi), atLo, atHi));
            }
            auto found = static_cast<uint32_t>(
                _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(gain, _mm_set1_epi32(1)))));
            for (; found != 0; found &= found - 1) {
                candidates.push_back(static_cast<int32_t>(at / 3) + std::countr_zero(found) + 1);
            }
        }
    }

    std::vector<int32_t> m_cellStart;   // per cell: its block in m_answers, -1 until built
    std::vector<int32_t> m_sharedStart; // per entry: its shared block, -1 until needed
    // Blocks of kColoursPerCell answers, room for one per cell: each block is made by the first
    // cell that needs it. Only the pages that blocks land on are ever touched, and the answers
    // never move, so nothing is copied as the table fills.
    LargeBuffer m_answers;
    int32_t m_usedAnswers = 0;
    std::vector<cPalette::Entry> m_entries;
    std::vector<int32_t> m_channels; // the entries' channels by blocks of four
    // Per group of 2 x 2 x 2 cells: its candidates, once built.
    std::vector<std::vector<int32_t>> m_pools;
    std::vector<bool> m_poolBuilt;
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
// Progress is raised, in order, for the columns of each finished band. Where the processor has
// AVX2, the strips between the picture's first and last two columns take the wide path below.
constexpr int32_t kStrip = 8;
constexpr int32_t kBand = 1024;
constexpr int32_t kRows = 64;
constexpr int32_t kPrefetchBytes = 192;

inline uint32_t Load3(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

inline void Store3(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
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

// The shares for one pixel as kept between strips: blue, green, red and 0 as 16-bit lanes.
inline __m128i LoadShares(const uint64_t& shares) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shares));
}

inline void StoreShares(uint64_t& shares, __m128i lanes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&shares), lanes);
}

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
    const Answer* answers;
    const uint32_t* colours; // b | g << 8 | r << 16 by palette index
};

// One pixel: adds the share from the left, then the one from below (each sum clamped to
// 0..255), maps it to its palette colour in work, and returns the shares it sends to the right
// and up (zero when its error is at most 3 or the rule forbids them).
template <class Lookup>
[[gnu::always_inline]] inline void
DiffusePixel(const uint8_t* t, uint8_t* wp, ColumnRule rule, __m128i fromLeft, __m128i& up,
             __m128i& toRight, Lookup& lookup,
             const MapTables<typename Lookup::AnswerType>& tables) {
    const __m128i value = ClampBytes(_mm_add_epi16(
        ClampBytes(_mm_add_epi16(Widen(rule.wide ? LoadWord(t) & 0xFFFFFFu : Load3(t)), fromLeft)),
        up));
    const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
    const auto cell =
        static_cast<int32_t>(((bgr >> 3) & 0x1F) | ((bgr >> 6) & 0x3E0) | ((bgr >> 9) & 0x7C00));
    int32_t at = tables.cellStart[cell];
    if (at < 0) [[unlikely]] {
        at = lookup.Build(cell);
    }
    const uint32_t mapped =
        tables.colours[tables.answers[at + static_cast<int32_t>((bgr & 7) | ((bgr >> 5) & 0x38) |
                                                                ((bgr >> 10) & 0x1C0))]];
    if (rule.wide) {
        StoreWord(wp, mapped);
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

// What the strips of one pass share: the pictures, the tables, and the shares waiting between
// strips (per row, the share the last column of a strip sends to the first column of the next
// one; per column of the band, the share its last pixel of a block sends up).
template <class Lookup>
struct DiffusionState {
    const uint8_t* tData;
    uint8_t* wData;
    std::ptrdiff_t tStride;
    std::ptrdiff_t wStride;
    int32_t width;
    Lookup& lookup;
    MapTables<typename Lookup::AnswerType> tables;
    std::vector<uint64_t> rightCarry;
    std::vector<uint64_t> upCarry;
};

// Rows [y0, y0 + rows) of the n columns from x0 of the band starting at xb, as a staircase.
template <class Lookup>
void DiffuseStrip(DiffusionState<Lookup>& state, int32_t xb, int32_t x0, int32_t n, int32_t y0,
                  int32_t rows) {
    // Everything the inner loops read is held in locals: their byte stores could otherwise
    // alias any member and force reloads.
    const int32_t w = state.width;
    const uint8_t* const tData = state.tData;
    uint8_t* const wData = state.wData;
    const std::ptrdiff_t tStride = state.tStride;
    const std::ptrdiff_t wStride = state.wStride;
    uint64_t* const rightCarry = state.rightCarry.data();
    Lookup& lookup = state.lookup;
    const MapTables<typename Lookup::AnswerType> tables = state.tables;
    constexpr ColumnRule kInside{true, true, true};
    ColumnRule rule[kStrip];
    __m128i up[kStrip];
    // right[k]: the share column k - 1 sent to the pixel column k handles next; right[n] goes
    // on to the next strip.
    __m128i right[kStrip + 1];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t x = x0 + k;
        rule[k] = {x <= w - 3, x > 0 && x < w - 1, x < w - 1};
        up[k] = LoadShares(state.upCarry[static_cast<size_t>(x - xb)]);
    }
    // A full strip away from the picture's first and last two columns, in the steps where all
    // its columns are busy, runs unrolled with constant rules.
    const bool inside = n == kStrip && x0 > 0 && x0 + kStrip - 1 <= w - 3;
    const int32_t steadyBegin = inside ? kStrip - 1 : rows + n;
    const int32_t steadyEnd = inside ? rows : rows + n;
    // Step s handles row y0 + s - k of column x0 + k. Columns go right to left so that each
    // reads its share from the left before that column sends the next.
    for (int32_t s = 0; s < rows + n - 1; ++s) {
        if (s == steadyBegin) {
            for (; s < steadyEnd; ++s) {
                const uint8_t* t = tData + (y0 + s) * tStride + 3 * x0;
                uint8_t* wp = wData + (y0 + s) * wStride + 3 * x0;
                right[0] = LoadShares(rightCarry[y0 + s]);
#pragma GCC unroll 8
                for (int32_t k = kStrip - 1; k >= 0; --k) {
                    DiffusePixel(t + k * (3 - tStride), wp + k * (3 - wStride), kInside, right[k],
                                 up[k], right[k + 1], lookup, tables);
                }
                StoreShares(rightCarry[y0 + s - (kStrip - 1)], right[kStrip]);
                _mm_prefetch(reinterpret_cast<const char*>(t) + kPrefetchBytes, _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(wp) + kPrefetchBytes, _MM_HINT_T0);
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
                // The strips of a block walk each row left to right, a cache line at a time;
                // fetch the row's later lines before they are needed.
                _mm_prefetch(reinterpret_cast<const char*>(t) + kPrefetchBytes, _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(wp) + kPrefetchBytes, _MM_HINT_T0);
                right[0] = LoadShares(rightCarry[y]);
            }
            DiffusePixel(t, wp, rule[k], right[k], up[k], right[k + 1], lookup, tables);
            if (k == n - 1) {
                StoreShares(rightCarry[y], right[n]);
            }
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        StoreShares(state.upCarry[static_cast<size_t>(x0 + k - xb)], up[k]);
    }
}

// The wide path: kWideGroups groups of eight columns run as one staircase of kWideStrip
// columns, a step's pixels (one per column, on an anti-diagonal) held in AVX2 registers with
// the pixel arithmetic and the share rules worked out together; only the loads, the three table
// reads and the stores go pixel by pixel (gathers are slower). Where pext is quick, it finds
// each colour's cell and place on the way to the table reads: that takes the vector shifts out
// of the chain that runs from one step to the next.
// Consecutive strips of a block run without a break: while column k of a strip finishes its last
// rows, the columns before it already start the next strip (column x + kWideStrip waits only for
// column x + kWideStrip - 1), so every step but those at the start and the end of the run has all
// columns busy.
constexpr int32_t kWideGroups = 2;
constexpr int32_t kWideStrip = 8 * kWideGroups;
// How far ahead of the first column the wide path fetches: less than a few strips, as the
// lines fetched for all rows of a block must stay in the first-level cache until used.
constexpr int32_t kWidePrefetchBytes = 128;

#define ORV_WIDE [[gnu::target("avx2,bmi2")]]

// The bits pext gathers from a colour (b | g << 8 | r << 16) for its cell and its place in the
// cell, blue lowest: the same numbers CellOf and PlaceInCell give.
constexpr uint32_t kCellBits = 0xF8F8F8;
constexpr uint32_t kPlaceBits = 0x070707;

// A group's eight pixels sit as 16-bit lanes b, g, r, 0 in two registers (pixels 0-3, then
// 4-7); packed to bytes, the same pixels come out as 32-bit lanes in the order below, which
// is also the order of the per-pixel addresses, loads and results.
constexpr int32_t kPackedOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// The shares of the errors of four pixels (16-bit lanes b, g, r, 0 in each 64-bit lane): per lane
// of error e, 7e / 16 to the right and 4e / 16 up, truncated toward zero as integer division does
// (the quotient of |e|'s multiple, with e's sign); none from a pixel whose |e.b| + |e.g| + |e.r|
// is at most 3.
ORV_WIDE inline void WideShares(__m256i error, __m256i& right, __m256i& up) {
    const __m256i size = _mm256_abs_epi16(error);
    // Each |e| is at most 255, so the sum of a pixel's bytes is the sum of its channels' |e|.
    const __m256i passes =
        _mm256_cmpgt_epi64(_mm256_sad_epu8(size, _mm256_setzero_si256()), _mm256_set1_epi64x(3));
    const __m256i passed = _mm256_and_si256(size, passes);
    right = _mm256_sign_epi16(
        _mm256_srli_epi16(_mm256_sub_epi16(_mm256_slli_epi16(passed, 3), passed), 4), error);
    up = _mm256_sign_epi16(_mm256_srli_epi16(passed, 2), error);
}

// Where each column of the wide staircase finds its next pixel: offsets from the block's first
// row, by packed lane. The picture and the work picture share their layout (the pass takes
// this path only then), so one offset serves both. They stay in registers: a column's new
// offset stored into memory as one lane would hold up the next step's read of all of them.
struct WideOffsets {
    __m256i v[kWideGroups];
};

// The registers of the wide staircase, per group of eight columns: the shares each column keeps
// for its next pixel (from below) and sent to the right in the last step.
struct WideColumns {
    __m256i upLo[kWideGroups];
    __m256i upHi[kWideGroups];
    __m256i rightLo[kWideGroups];
    __m256i rightHi[kWideGroups];
};

// What a step reads besides the registers.
template <class Answer>
struct WideBlock {
    const uint8_t* tBase;
    uint8_t* wBase;
    int32_t stride;
    int32_t rows;
    uint64_t* rightCarry; // from the block's first row
    const int32_t* cellStart;
    const Answer* answers;
    const uint32_t* colours;
};

// Eight four-byte reads by packed lane; lanes not in `active` read nothing and give 0.
template <bool kMasked>
ORV_WIDE [[gnu::always_inline]] inline __m256i Load8(const uint8_t* base, const int32_t* at,
                                                     uint32_t active) {
    uint32_t v[8];
#pragma GCC unroll 8
    for (int32_t i = 0; i < 8; ++i) {
        v[i] = !kMasked || (active >> i & 1) ? LoadWord(base + at[i]) : 0;
    }
    return _mm256_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                             static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]),
                             static_cast<int>(v[6]), static_cast<int>(v[7]));
}

// The cells of eight packed colours and their places in the cells, by vector shifts.
ORV_WIDE inline void StoreCellsAndPlaces(__m256i v, uint32_t* cell, uint32_t* place) {
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(cell),
        _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x1F)),
                            _mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3E0))),
            _mm256_and_si256(_mm256_srli_epi32(v, 9), _mm256_set1_epi32(0x7C00))));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(place),
        _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(7)),
                            _mm256_and_si256(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(0x38))),
            _mm256_and_si256(_mm256_srli_epi32(v, 10), _mm256_set1_epi32(0x1C0))));
}

// One step of the wide staircase: column k handles row row0 - k (modulo rows, in the strip
// before when that wraps). When masked, only the columns set in `active` (a bit per packed
// lane) have a pixel in this step. kBitExtract: each colour's cell and place are gathered by
// pext one pixel at a time, else by vector shifts for all pixels together.
template <bool kMasked, bool kBitExtract, class Lookup>
ORV_WIDE [[gnu::always_inline]] inline void
WideStep(WideColumns& c, WideOffsets& at, WideBlock<typename Lookup::AnswerType>& b, Lookup& lookup,
         int32_t row0, uint32_t active) {
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) int32_t offset[kWideStrip];
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(offset + 8 * g), at.v[g]);
    }
    // The shares from the left: each column's comes from the column before, the first
    // column's from the strip before.
    __m256i left = kMasked && !(active & 1)
                       ? zero
                       : _mm256_castsi128_si256(_mm_loadl_epi64(
                             reinterpret_cast<const __m128i*>(&b.rightCarry[row0])));
    // Per pixel, by packed lane: its colour with the shares added, or its cell and place in the
    // cell.
    alignas(32) uint32_t pixel[kWideStrip];
    alignas(32) uint32_t cell[kWideStrip];
    alignas(32) uint32_t place[kWideStrip];
    __m256i valueLo[kWideGroups];
    __m256i valueHi[kWideGroups];
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        const __m256i lo = _mm256_permute4x64_epi64(c.rightLo[g], 0x93);
        const __m256i hi = _mm256_permute4x64_epi64(c.rightHi[g], 0x93);
        const __m256i fromLeftLo = _mm256_blend_epi32(lo, left, 0x03);
        const __m256i fromLeftHi = _mm256_blend_epi32(hi, lo, 0x03);
        left = hi;
        const __m256i pixels =
            _mm256_and_si256(Load8<kMasked>(b.tBase, offset + 8 * g, active >> (8 * g)),
                             _mm256_set1_epi32(0xFFFFFF));
        // Each sum is clamped to 0..255 by the saturating pack to bytes, and widened again.
        const __m256i withLeft =
            _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(pixels, zero), fromLeftLo),
                                _mm256_add_epi16(_mm256_unpackhi_epi8(pixels, zero), fromLeftHi));
        const __m256i v =
            _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(withLeft, zero), c.upLo[g]),
                                _mm256_add_epi16(_mm256_unpackhi_epi8(withLeft, zero), c.upHi[g]));
        valueLo[g] = _mm256_unpacklo_epi8(v, zero);
        valueHi[g] = _mm256_unpackhi_epi8(v, zero);
        if constexpr (kBitExtract) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(pixel + 8 * g), v);
        } else {
            StoreCellsAndPlaces(v, cell + 8 * g, place + 8 * g);
        }
    }
    // The table reads, one pixel at a time; each mapped colour is stored as four bytes (the
    // fourth lands on the next pixel of the row, which a later step writes).
    uint32_t mapped[kWideStrip];
#pragma GCC unroll 32
    for (int32_t i = 0; i < kWideStrip; ++i) {
        if (kMasked && !(active >> i & 1)) {
            mapped[i] = 0;
            continue;
        }
        const uint32_t cellOf = kBitExtract ? _pext_u32(pixel[i], kCellBits) : cell[i];
        const uint32_t placeOf = kBitExtract ? _pext_u32(pixel[i], kPlaceBits) : place[i];
        int32_t start = b.cellStart[cellOf];
        if (start < 0) [[unlikely]] {
            start = lookup.Build(static_cast<int32_t>(cellOf));
        }
        mapped[i] = b.colours[b.answers[start + static_cast<int32_t>(placeOf)]];
        StoreWord(b.wBase + offset[i], mapped[i]);
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        const uint32_t* m = mapped + 8 * g;
        const __m256i colour = _mm256_setr_epi32(static_cast<int>(m[0]), static_cast<int>(m[1]),
                                                 static_cast<int>(m[2]), static_cast<int>(m[3]),
                                                 static_cast<int>(m[4]), static_cast<int>(m[5]),
                                                 static_cast<int>(m[6]), static_cast<int>(m[7]));
        const __m256i errorLo = _mm256_sub_epi16(valueLo[g], _mm256_unpacklo_epi8(colour, zero));
        const __m256i errorHi = _mm256_sub_epi16(valueHi[g], _mm256_unpackhi_epi8(colour, zero));
        WideShares(errorLo, c.rightLo[g], c.upLo[g]);
        WideShares(errorHi, c.rightHi[g], c.upHi[g]);
    }
    // The last column's share goes on to the next strip.
    if (!kMasked || (active >> (kWideStrip - 1) & 1)) {
        const int32_t lastRow = row0 - (kWideStrip - 1) + (row0 < kWideStrip - 1 ? b.rows : 0);
        const __m128i top = _mm256_extracti128_si256(c.rightHi[kWideGroups - 1], 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&b.rightCarry[lastRow]),
                         _mm_unpackhi_epi64(top, top));
    }
    // The first column walks up its rows while the others follow in the same cache lines;
    // fetch the lines the next strips need before they are reached.
    _mm_prefetch(reinterpret_cast<const char*>(b.tBase) + offset[0] + kWidePrefetchBytes,
                 _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(b.wBase) + offset[0] + kWidePrefetchBytes,
                 _MM_HINT_T0);
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        at.v[g] = _mm256_add_epi32(at.v[g], _mm256_set1_epi32(b.stride));
    }
}

// Strips of kWideStrip columns from column xa (`strips` of them) over rows [y0, y0 + rows),
// rows >= kWideStrip, in the band starting at xb; every column lies in 1..W - 3, where every
// share is allowed.
template <bool kBitExtract, class Lookup>
ORV_WIDE void DiffuseWide(DiffusionState<Lookup>& state, int32_t xb, int32_t xa, int32_t strips,
                          int32_t y0, int32_t rows) {
    WideBlock<typename Lookup::AnswerType> block{state.tData + y0 * state.tStride,
                                                 state.wData + y0 * state.wStride,
                                                 static_cast<int32_t>(state.tStride),
                                                 rows,
                                                 state.rightCarry.data() + y0,
                                                 state.tables.cellStart,
                                                 state.tables.answers,
                                                 state.tables.colours};
    uint64_t* const upCarry = state.upCarry.data() + (xa - xb);
    Lookup& lookup = state.lookup;
    // Per group: the column of each packed lane and of each pixel's 64 bits.
    __m256i packedColumn[kWideGroups];
    __m256i pixelColumnLo[kWideGroups];
    __m256i pixelColumnHi[kWideGroups];
    WideColumns c;
    WideOffsets at;
#pragma GCC unroll 4
    for (int32_t g = 0; g < kWideGroups; ++g) {
        packedColumn[g] = _mm256_add_epi32(
            _mm256_set1_epi32(8 * g),
            _mm256_setr_epi32(kPackedOrder[0], kPackedOrder[1], kPackedOrder[2], kPackedOrder[3],
                              kPackedOrder[4], kPackedOrder[5], kPackedOrder[6], kPackedOrder[7]));
        pixelColumnLo[g] = _mm256_setr_epi64x(8 * g, 8 * g + 1, 8 * g + 2, 8 * g + 3);
        pixelColumnHi[g] = _mm256_setr_epi64x(8 * g + 4, 8 * g + 5, 8 * g + 6, 8 * g + 7);
        c.upLo[g] = c.upHi[g] = c.rightLo[g] = c.rightHi[g] = at.v[g] = _mm256_setzero_si256();
    }
    constexpr uint32_t kAll = ~0u >> (32 - kWideStrip);
    for (int32_t j = 0; j <= strips; ++j) {
        const bool starts = j < strips; // strip j exists
        const bool ends = j > 0;        // strip j - 1 exists
        // In step m, column m leaves strip j - 1 for strip j: columns up to m work in strip j,
        // the others finish strip j - 1.
        for (int32_t m = 0; m < kWideStrip; ++m) {
            alignas(32) uint64_t ups[kWideStrip];
#pragma GCC unroll 4
            for (int32_t g = 0; g < kWideGroups; ++g) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(ups + 8 * g), c.upLo[g]);
                _mm256_store_si256(reinterpret_cast<__m256i*>(ups + 8 * g + 4), c.upHi[g]);
            }
            if (ends) {
                upCarry[(j - 1) * kWideStrip + m] = ups[m];
            }
            if (starts) {
                const __m256i up =
                    _mm256_set1_epi64x(static_cast<long long>(upCarry[j * kWideStrip + m]));
                const __m256i column = _mm256_set1_epi64x(m);
                const __m256i offset = _mm256_set1_epi32(3 * (xa + j * kWideStrip + m));
#pragma GCC unroll 4
                for (int32_t g = 0; g < kWideGroups; ++g) {
                    at.v[g] = _mm256_blendv_epi8(
                        at.v[g], offset, _mm256_cmpeq_epi32(packedColumn[g], _mm256_set1_epi32(m)));
                    c.upLo[g] = _mm256_blendv_epi8(c.upLo[g], up,
                                                   _mm256_cmpeq_epi64(pixelColumnLo[g], column));
                    c.upHi[g] = _mm256_blendv_epi8(c.upHi[g], up,
                                                   _mm256_cmpeq_epi64(pixelColumnHi[g], column));
                }
            }
            if (starts && ends) {
                WideStep<false, kBitExtract>(c, at, block, lookup, m, kAll);
                continue;
            }
            // The columns with a pixel in this step, by packed lane.
            uint32_t active = 0;
#pragma GCC unroll 4
            for (int32_t g = 0; g < kWideGroups; ++g) {
                const __m256i inNew = _mm256_cmpgt_epi32(_mm256_set1_epi32(m + 1), packedColumn[g]);
                const auto newBits =
                    static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(inNew)));
                active |= (starts ? newBits : ~newBits & 0xFFu) << (8 * g);
            }
            if (active != 0) {
                WideStep<true, kBitExtract>(c, at, block, lookup, m, active);
            }
        }
        for (int32_t m = kWideStrip; m < rows && starts; ++m) {
            WideStep<false, kBitExtract>(c, at, block, lookup, m, kAll);
        }
    }
}

// Which form of the wide staircase a pass takes, if any.
enum class WideForm { None, Shifts, BitExtract };

// Whether pext is one quick instruction here: on Intel processors, and on AMD ones from family
// 19h (Zen 3) on. Earlier AMD processors run it in microcode, many times slower than the shifts
// it replaces, and processors of other makers are not assumed to be quick.
bool BitExtractIsQuick() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    if (ebx == signature_INTEL_ebx) {
        return true;
    }
    if (ebx != signature_AMD_ebx || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    return family >= 0x19;
}

WideForm WideFormFor(DiffusionPath path) {
    if (path == DiffusionPath::Portable || !__builtin_cpu_supports("avx2") ||
        !__builtin_cpu_supports("bmi2")) {
        return WideForm::None;
    }
    if (path == DiffusionPath::Fastest) {
        static const bool quick = BitExtractIsQuick();
        return quick ? WideForm::BitExtract : WideForm::Shifts;
    }
    return path == DiffusionPath::WideBitExtract ? WideForm::BitExtract : WideForm::Shifts;
}

template <class Lookup>
void Diffuse(const Bgr24View& target, const Bgr24View& work, Lookup& lookup,
             const std::vector<cPalette::Entry>& entries, WideForm form, ProgressSink& sink) {
    const int32_t w = target.width;
    const int32_t h = target.height;
    // Index 0 never occurs (the palette is usable).
    std::vector<uint32_t> colourTable(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        colourTable[i + 1] = entries[i].blue | static_cast<uint32_t>(entries[i].green) << 8 |
                             static_cast<uint32_t>(entries[i].red) << 16;
    }
    DiffusionState<Lookup> state{target.data,
                                 work.data,
                                 target.stride,
                                 work.stride,
                                 w,
                                 lookup,
                                 {lookup.CellStarts(), lookup.Answers(), colourTable.data()},
                                 std::vector<uint64_t>(static_cast<size_t>(h), 0),
                                 std::vector<uint64_t>(static_cast<size_t>(kBand), 0)};
    // The wide path addresses a block's pixels in both pictures by the same 32-bit offsets from
    // its first row.
    const int64_t reach = int64_t{kRows + kWideStrip} * std::abs(target.stride) + int64_t{3} * w;
    const bool wide = form != WideForm::None && target.stride == work.stride && reach <= INT32_MAX;
    for (int32_t xb = 0; xb < w; xb += kBand) {
        const int32_t bandEnd = std::min(w, xb + kBand);
        std::fill(state.upCarry.begin(), state.upCarry.end(), 0);
        const int32_t wideBegin = xb == 0 ? kStrip : xb;
        const int32_t wideStrips =
            wide ? std::max(0, (std::min(bandEnd, w - 2) - wideBegin) / kWideStrip) : 0;
        for (int32_t y0 = 0; y0 < h; y0 += kRows) {
            const int32_t rows = std::min(kRows, h - y0);
            int32_t x0 = xb;
            if (wideStrips > 0 && rows >= kWideStrip) {
                for (; x0 < wideBegin; x0 += kStrip) {
                    DiffuseStrip(state, xb, x0, std::min(kStrip, wideBegin - x0), y0, rows);
                }
                if (form == WideForm::BitExtract) {
                    DiffuseWide<true>(state, xb, wideBegin, wideStrips, y0, rows);
                } else {
                    DiffuseWide<false>(state, xb, wideBegin, wideStrips, y0, rows);
                }
                x0 = wideBegin + wideStrips * kWideStrip;
            }
            for (; x0 < bandEnd; x0 += kStrip) {
                DiffuseStrip(state, xb, x0, std::min(kStrip, bandEnd - x0), y0, rows);
            }
            // The block is final and no later step reads its pixels of the picture: copy it
            // back while it is in the caches.
            for (int32_t y = y0; y < y0 + rows; ++y) {
                std::memcpy(target.Pixel(xb, y), work.Pixel(xb, y),
                            static_cast<size_t>(3 * (bandEnd - xb)));
            }
        }
        for (int32_t x = xb; x < bandEnd; ++x) {
            sink.Progress(3 * x, kApplyingPalette);
        }
    }
}

} // namespace

void ApplyPaletteDiffusion(const Bgr24View& target, const Bgr24View& work, const cPalette& palette,
                           ProgressSink& sink, DiffusionPath path) {
    if (target.width != work.width || target.height != work.height) {
        throw OrvError(kErrInvalidProcedureCall,
                       "The work picture must have the size of the picture.", kErrorSource);
    }
    CheckPaletteUsable(palette);
    const int64_t start = SteadyMilliseconds();
    const int32_t w = target.width;
    sink.InitProgress(3 * w - 3, kApplyingPalette);
    const WideForm form = WideFormFor(path);
    // Byte answers keep the tables small whenever the palette allows.
    if (palette.Count() <= UINT8_MAX) {
        CellLookup<uint8_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), form, sink);
    } else {
        CellLookup<uint32_t> lookup(palette);
        Diffuse(target, work, lookup, palette.Entries(), form, sink);
    }
    sink.Complete(static_cast<int32_t>(SteadyMilliseconds() - start), kApplyingPalette);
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
