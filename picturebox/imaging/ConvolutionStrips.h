#pragma once
// Drives a pass over pixel columns in strips: a strip of neighbouring columns is processed row
// by row (rows inner, so memory is read in cache order), and once a strip is complete the
// per-column callback runs for each of its columns in order on the calling thread. A pass whose
// bytes do not depend on the order of pixels therefore gives the same bytes and the same
// per-column progress events as a plain column-by-column loop.
//
// With two or more threads each strip's rows are split into pieces that the threads take in
// turn, and the calling thread raises a strip's column events once every piece of that strip
// is done.

#include "picturebox/imaging/HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace orv::imaging {

// The most pixels one strip covers, for passes that take a few nanoseconds a pixel or less
// (the filters, grayscale, fade). A strip of whole rows reads memory as one stream in address
// order, which the processor prefetches best: strips of a few hundred columns made these passes
// up to twice as slow. So a picture is one strip unless that strip would hold more than this (96
// MB of pixels, a few tens of milliseconds), so that the progress display still moves on larger
// pictures; those are cut into the fewest equal strips within the budget.
inline constexpr int64_t kStripPixels = int64_t{1} << 25;

// The same for passes whose arithmetic takes tens of nanoseconds a pixel (lighten, colourise,
// black and white): whole rows would hold the progress display still for a third of a second
// on a 24-megapixel picture, and the order of memory matters little next to their arithmetic.
inline constexpr int64_t kSlowPassStripPixels = int64_t{1} << 21;

// The most columns one strip covers, which bounds the row buffers of the kernels.
inline constexpr int64_t kMaxStripColumns = int64_t{1} << 16;

// Pieces of rows per thread and strip when several threads share a pass: enough to even out
// threads of unequal speed, few enough that the rows a piece reads twice (a kernel's reach
// above and below it) stay a small part of its work.
inline constexpr int32_t kPiecesPerThread = 8;

// The width of the strips for a pass over `columns` x `rows` pixels, at most `stripPixels` a
// strip (but at least one column).
inline int32_t StripColumns(int32_t columns, int32_t rows, int64_t stripPixels = kStripPixels) {
    const int64_t width = std::max(columns, 1);
    const int64_t pixels = width * std::max(rows, 1);
    const int64_t strips = std::max((pixels + stripPixels - 1) / stripPixels,
                                    (width + kMaxStripColumns - 1) / kMaxStripColumns);
    return static_cast<int32_t>((width + strips - 1) / strips);
}

// Calls body(xBegin, xEnd, yBegin, yEnd) for every strip of columns [x0, x1) (StripColumns
// wide) and band of rows [y0, y1), then columnDone(x) for x = x0..x1-1 in order. Columns are
// reported even when the row range is empty. Exceptions from columnDone propagate after the
// helper threads finish.
template <class Body, class ColumnDone>
void RunColumnStrips(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t threads, Body&& body,
                     ColumnDone&& columnDone, int64_t stripPixels = kStripPixels) {
    if (x1 <= x0) {
        return;
    }
    const int32_t rows = std::max(0, y1 - y0);
    const int32_t workers = std::clamp(threads, 1, std::max(1, rows));
    const int32_t width = StripColumns(x1 - x0, rows, stripPixels);
    const int32_t strips = (x1 - x0 + width - 1) / width;
    auto stripBegin = [&](int32_t s) { return x0 + s * width; };
    auto stripEnd = [&](int32_t s) { return std::min(x1, x0 + (s + 1) * width); };

    if (workers == 1) {
        for (int32_t s = 0; s < strips; ++s) {
            if (rows > 0) {
                body(stripBegin(s), stripEnd(s), y0, y1);
            }
            for (int32_t x = stripBegin(s); x < stripEnd(s); ++x) {
                columnDone(x);
            }
        }
        return;
    }

    // Each strip's rows are cut into pieces that the threads take in order from a shared
    // counter, so that a thread slowed down by other work on its core takes fewer of them.
    // finished[s] counts the pieces of strip s that are done; the calling thread raises a
    // strip's column events once all of them are.
    const int32_t piecesPerStrip = std::min(rows, workers * kPiecesPerThread);
    const int32_t pieces = strips * piecesPerStrip;
    auto pieceBegin = [&](int32_t k) {
        return y0 + static_cast<int32_t>(int64_t(rows) * k / piecesPerStrip);
    };
    std::atomic<int32_t> next{0};
    std::vector<std::atomic<int32_t>> finished(static_cast<size_t>(strips));
    std::atomic<bool> stop{false};
    auto runPiece = [&](int32_t p) {
        const int32_t s = p / piecesPerStrip;
        const int32_t k = p % piecesPerStrip;
        body(stripBegin(s), stripEnd(s), pieceBegin(k), pieceBegin(k + 1));
        auto& f = finished[static_cast<size_t>(s)];
        if (f.fetch_add(1, std::memory_order_acq_rel) + 1 == piecesPerStrip) {
            f.notify_one();
        }
    };
    auto helperTask = [&](int32_t) {
        for (int32_t p = next.fetch_add(1); p < pieces && !stop.load(std::memory_order_relaxed);
             p = next.fetch_add(1)) {
            runPiece(p);
        }
    };
    const HelperRun helpers(workers - 1, helperTask);
    // Raises the events of the finished strips in order; with wait, of all strips.
    int32_t reported = 0;
    auto report = [&](bool wait) {
        for (; reported < strips; ++reported) {
            auto& f = finished[static_cast<size_t>(reported)];
            for (int32_t seen = f.load(std::memory_order_acquire); seen < piecesPerStrip;
                 seen = f.load(std::memory_order_acquire)) {
                if (!wait) {
                    return;
                }
                f.wait(seen, std::memory_order_acquire);
            }
            for (int32_t x = stripBegin(reported); x < stripEnd(reported); ++x) {
                columnDone(x);
            }
        }
    };
    try {
        for (int32_t p = next.fetch_add(1); p < pieces; p = next.fetch_add(1)) {
            runPiece(p);
            report(false);
        }
        report(true);
    } catch (...) {
        stop.store(true);
        throw;
    }
}

// Splits rows [0, rows) into `threads` consecutive parts (at most one per row) and calls
// part(begin, end) for each, the first on the calling thread and every other on a helper
// thread of its own; returns when all parts are done.
template <class Part>
void RunRowParts(int32_t rows, int32_t threads, Part&& part) {
    const int32_t parts = std::clamp(threads, 1, std::max(1, rows));
    auto bounds = [&](int32_t i) {
        part(static_cast<int32_t>(int64_t{rows} * i / parts),
             static_cast<int32_t>(int64_t{rows} * (i + 1) / parts));
    };
    auto helperTask = [&](int32_t i) { bounds(i + 1); };
    const HelperRun helpers(parts - 1, helperTask);
    bounds(0);
}

} // namespace orv::imaging
