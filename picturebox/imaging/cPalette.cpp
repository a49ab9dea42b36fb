/*
 * Loads a palette from CR LF text into an ordered list of byte triples and finds the entry nearest
 * to a colour. LoadFromFile reads the whole file and hands the text to LoadFromText, which uses
 * SplitText to cut it into lines and each line into pieces, then turns the pieces of each
 * three-piece line into bytes with PieceToByte. Both loaders clear the entries first, so a new
 * load never mixes with an earlier one. ClosestIndex answers the same 1-based indices that the
 * channel accessors take.
 */
#include "picturebox/imaging/cPalette.h"

#include "common/core/RegularFile.h"

#include <cstdlib>
#include <optional>

namespace orv {
namespace {

// A piece of an entry line as a byte: one or more decimal digits with a value of at most 255.
std::optional<uint8_t> PieceToByte(const std::string& piece) {
    if (piece.empty()) {
        return std::nullopt;
    }
    int32_t value = 0;
    for (const char ch : piece) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        // The check after every digit keeps value at most 2559 before it is rejected, so no run of
        // digits can overflow: "256" gives 25, then 256, and fails, while "007" gives 7.
        value = value * 10 + (ch - '0');
        if (value > 255) {
            return std::nullopt;
        }
    }
    return static_cast<uint8_t>(value);
}

} // namespace

bool cPalette::LoadFromFile(const std::string& sFileName) {
    // Cleared before the read so that a file that cannot be read also leaves the palette empty.
    m_entries.clear();
    // Regular files only, read up to a cap: a folder, pipe or device is no palette file.
    constexpr uint64_t kMaxPaletteBytes = 8 << 20;
    std::string text;
    FileProblem problem = FileProblem::None;
    if (!ReadRegularFile(sFileName.c_str(), kMaxPaletteBytes, text, problem)) {
        return false;
    }
    return LoadFromText(text);
}

bool cPalette::LoadFromText(const std::string& sText) {
    m_entries.clear();
    // Text ending in CR LF leaves one empty last line, which is a single piece and is skipped.
    for (const std::string& line : SplitText(sText, "\r\n")) {
        // A doubled space, as in "10  20 30", makes an empty fourth piece, so that line is skipped
        // rather than failed.
        const std::vector<std::string> pieces = SplitText(line, " ");
        if (pieces.size() != 3) {
            continue;
        }
        const auto red = PieceToByte(pieces[0]);
        const auto green = PieceToByte(pieces[1]);
        const auto blue = PieceToByte(pieces[2]);
        if (!red || !green || !blue) {
            // Entries from earlier lines are dropped so that a failed load leaves nothing behind.
            m_entries.clear();
            return false;
        }
        m_entries.push_back({*red, *green, *blue});
    }
    return true;
}

int32_t cPalette::ClosestIndex(int32_t Red, int32_t Green, int32_t Blue) const {
    // Stays 0 when no entry comes closer than kNoEntryDistance.
    int32_t best = 0;
    // 64-bit so that arguments far outside 0..255 cannot overflow the sum.
    int64_t bestDistance = kNoEntryDistance;
    for (int32_t i = 1; i <= Count(); ++i) {
        const Entry& e = m_entries[static_cast<size_t>(i - 1)];
        if (e.red == Red && e.green == Green && e.blue == Blue) {
            return i;
        }
        const int64_t distance = std::llabs(int64_t{Red} - e.red) +
                                 std::llabs(int64_t{Green} - e.green) +
                                 std::llabs(int64_t{Blue} - e.blue);
        // Strict less-than keeps the first of equal distances: for (10,10,10), entries (12,10,10)
        // and (10,8,10) both lie at 2, and index 1 is kept.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<std::string> cPalette::SplitText(const std::string& sText,
                                             const std::string& sDelimiter) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = sText.find(sDelimiter, start);
        if (at == std::string::npos) {
            // The text after the last delimiter is always a piece, so empty text gives one empty
            // piece.
            pieces.push_back(sText.substr(start));
            return pieces;
        }
        pieces.push_back(sText.substr(start, at - start));
        // Skips the whole delimiter, so "a\r\nb" gives "a" and "b" with no stray CR or LF.
        start = at + sDelimiter.size();
    }
}

} // namespace orv
