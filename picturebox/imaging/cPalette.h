#pragma once
// A colour palette read from a palette text file, and the nearest-colour search over it.
//
// File format: 8-bit text whose lines end with CR LF (a lone LF does not end a line). Each line
// is split at every single space; a line of exactly three pieces is one entry, red green blue,
// each a decimal number 0..255. Lines with any other number of pieces (a title, a version, a
// colour count, an empty line, an entry followed by a trailing space) are skipped. A three-piece
// line whose piece is not such a number (empty, signed, fractional, above 255) fails the load.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class cPalette {
public:
    struct Entry {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };

    // Reads and parses the whole file. True when it was read and every entry line parsed; on
    // failure the palette is left empty. A file without any entry line gives True and Count 0.
    bool LoadFromFile(const std::string& sFileName);

    // Parses palette text already in memory by the same rules as LoadFromFile.
    bool LoadFromText(const std::string& sText);

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

    // Channels of entry Index, 1..Count; the index is not checked.
    uint8_t Red(int32_t Index) const { return m_entries[static_cast<size_t>(Index - 1)].red; }
    uint8_t Green(int32_t Index) const { return m_entries[static_cast<size_t>(Index - 1)].green; }
    uint8_t Blue(int32_t Index) const { return m_entries[static_cast<size_t>(Index - 1)].blue; }

    // Index (1..Count) of the entry nearest to the colour by the sum of absolute channel
    // differences: an exact match wins at once, ties keep the lower index, and an entry at the
    // largest possible distance 765 is never chosen. 0 when no entry qualifies (also when the
    // palette is empty). A plain scan; the reduction passes use imaging::PaletteLookup, which
    // gives the same answers faster.
    int32_t ClosestIndex(int32_t Red, int32_t Green, int32_t Blue) const;

    // The entries in file order (entry Index is element Index - 1).
    const std::vector<Entry>& Entries() const { return m_entries; }

    // Largest distance that ClosestIndex still rejects.
    static constexpr int32_t kNoEntryDistance = 765;

private:
    // Splits sText at every occurrence of sDelimiter, keeping empty pieces; the number of
    // pieces is the number of delimiters plus one.
    static std::vector<std::string> SplitText(const std::string& sText,
                                              const std::string& sDelimiter);

    std::vector<Entry> m_entries;
};

} // namespace orv
