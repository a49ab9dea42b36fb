#pragma once
// The exact nearest-colour search of the palette passes: the colour cube cut into cells, each
// cell's possible answers listed once. PaletteLookup wraps it; the diffusion passes hold it
// directly so that its table reads are inlined into their loops.

#include "picturebox/imaging/CpuFeatures.h"
#include "picturebox/imaging/LargeBuffer.h"
#include "picturebox/imaging/cPalette.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if ORV_X86_VECTOR
#include <emmintrin.h>
#endif

namespace orv::imaging::detail {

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

// The cell search behind PaletteLookup, in a header so that the diffusion passes call it inline.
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
#if ORV_X86_VECTOR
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
#endif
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
    const int32_t* CellStarts() const {
        return m_cellStart.data();
    }
    const Answer* Answers() const {
        return reinterpret_cast<const Answer*>(m_answers.get());
    }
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

    Answer* MutableAnswers() {
        return reinterpret_cast<Answer*>(m_answers.get());
    }

#if ORV_X86_VECTOR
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

#else
    // Answers the colours of a cell, blue inner, from its candidates by the rule of Scan.
    void AnswerCell(const std::vector<int32_t>& candidates, int32_t rLo, int32_t gLo, int32_t bLo,
                    Answer* out) const {
        for (int32_t red = rLo; red < rLo + kCellSize; ++red) {
            for (int32_t green = gLo; green < gLo + kCellSize; ++green) {
                for (int32_t blue = bLo; blue < bLo + kCellSize; ++blue) {
                    *out++ = static_cast<Answer>(Scan(candidates, red, green, blue));
                }
            }
        }
    }

    // cPalette::ClosestIndex of one colour.
    int32_t MiddleAnswer(int32_t red, int32_t green, int32_t blue) const {
        int32_t best = 0;
        int32_t bestDistance = cPalette::kNoEntryDistance;
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const cPalette::Entry& e = m_entries[k];
            const int32_t distance =
                std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
            if (distance < bestDistance) {
                best = static_cast<int32_t>(k) + 1;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Appends, in index order, the entries that can be nearer than the reference entry r (or
    // as near) somewhere in the cube of `span` colours a side from (rLo, gLo, bLo): the test
    // of Build.
    void ListCandidates(const cPalette::Entry& r, int32_t rLo, int32_t gLo, int32_t bLo,
                        int32_t span, std::vector<int32_t>& candidates) const {
        const int32_t last = span - 1;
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
#endif

    std::vector<int32_t> m_cellStart;   // per cell: its block in m_answers, -1 until built
    std::vector<int32_t> m_sharedStart; // per entry: its shared block, -1 until needed
    // Blocks of kColoursPerCell answers, room for one per cell: each block is made by the first
    // cell that needs it. Only the pages that blocks land on are ever touched, and the answers
    // never move, so nothing is copied as the table fills.
    LargeBuffer m_answers;
    int32_t m_usedAnswers = 0;
    std::vector<cPalette::Entry> m_entries;
#if ORV_X86_VECTOR
    std::vector<int32_t> m_channels; // the entries' channels by blocks of four
#endif
    // Per group of 2 x 2 x 2 cells: its candidates, once built.
    std::vector<std::vector<int32_t>> m_pools;
    std::vector<bool> m_poolBuilt;
};

} // namespace orv::imaging::detail
