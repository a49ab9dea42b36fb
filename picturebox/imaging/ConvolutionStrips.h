#pragma once
// Drives a pass over pixel columns in strips: a strip of neighbouring columns is processed row
// by row (rows inner, so memory is read in cache order), and once a strip is complete the
// per-column callback runs for each of its columns in order on the calling thread. A pass whose
// bytes do not depend on the order of pixels therefore gives the same bytes and the same
// per-column progress events as a plain column-by-column loop.
//
// With two or more threads each strip's rows are split into bands; each thread takes one band
// of every strip, and the calling thread raises a strip's column events once every band of
// that strip is done.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace orv::imaging {

// Columns per strip: wide enough that a row of a strip is a long contiguous run, narrow enough
// that progress keeps flowing on wide pictures.
inline constexpr int32_t kStripColumns = 512;

// Calls body(xBegin, xEnd, yBegin, yEnd) for every strip of columns [x0, x1) and band of rows
// [y0, y1), then columnDone(x) for x = x0..x1-1 in order. Columns are reported even when the
// row range is empty. Exceptions from columnDone propagate after the helper threads finish.
template <class Body, class ColumnDone>
void RunColumnStrips(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t threads, Body&& body,
                     ColumnDone&& columnDone) {
    if (x1 <= x0) {
        return;
    }
    const int32_t rows = std::max(0, y1 - y0);
    const int32_t bands = std::clamp(threads, 1, std::max(1, rows));
    const int32_t strips = (x1 - x0 + kStripColumns - 1) / kStripColumns;
    auto stripBegin = [&](int32_t s) { return x0 + s * kStripColumns; };
    auto stripEnd = [&](int32_t s) { return std::min(x1, x0 + (s + 1) * kStripColumns); };
    auto bandBegin = [&](int32_t b) {
        return y0 + static_cast<int32_t>(int64_t(rows) * b / bands);
    };

    if (bands == 1) {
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

    // done[b] counts the strips that band b has finished.
    std::vector<std::atomic<int32_t>> done(static_cast<size_t>(bands));
    std::atomic<bool> stop{false};
    std::vector<std::jthread> helpers;
    for (int32_t b = 1; b < bands; ++b) {
        helpers.emplace_back([&, b] {
            for (int32_t s = 0; s < strips && !stop.load(std::memory_order_relaxed); ++s) {
                body(stripBegin(s), stripEnd(s), bandBegin(b), bandBegin(b + 1));
                done[static_cast<size_t>(b)].store(s + 1, std::memory_order_release);
                done[static_cast<size_t>(b)].notify_one();
            }
        });
    }
    try {
        for (int32_t s = 0; s < strips; ++s) {
            body(stripBegin(s), stripEnd(s), bandBegin(0), bandBegin(1));
            for (int32_t b = 1; b < bands; ++b) {
                auto& d = done[static_cast<size_t>(b)];
                for (int32_t seen = d.load(std::memory_order_acquire); seen <= s;
                     seen = d.load(std::memory_order_acquire)) {
                    d.wait(seen, std::memory_order_acquire);
                }
            }
            for (int32_t x = stripBegin(s); x < stripEnd(s); ++x) {
                columnDone(x);
            }
        }
    } catch (...) {
        stop.store(true);
        throw;
    }
}

// Splits rows [0, rows) into `threads` consecutive parts (at most one per row) and calls
// part(begin, end) for each, the first on the calling thread and every other on a thread of
// its own; returns when all parts are done.
template <class Part>
void RunRowParts(int32_t rows, int32_t threads, Part&& part) {
    const int32_t parts = std::clamp(threads, 1, std::max(1, rows));
    auto bounds = [&](int32_t i) {
        part(static_cast<int32_t>(int64_t{rows} * i / parts),
             static_cast<int32_t>(int64_t{rows} * (i + 1) / parts));
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<size_t>(parts - 1));
    for (int32_t i = 1; i < parts; ++i) {
        helpers.emplace_back(bounds, i);
    }
    bounds(0);
}

} // namespace orv::imaging
