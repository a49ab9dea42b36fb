#pragma once
// Decoded pictures kept for a later look: the neighbours of the shown picture, decoded in the
// background. An entry is found again only for the same file in the same state (path, size and
// modification time) decoded with the same options, so that a file changed meanwhile is decoded
// again. The entries' pixels stay within a memory budget.

#include "picturebox/format/PictureDecoder.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

// What a decode depends on: the file as it is now and the options.
struct DecodeKey {
    QString path;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int32_t forceType = -1;
    int32_t jpegFlags = 0;
    int64_t maxPixels = 0;
    uint32_t backColor = 0;
    bool applyOrientation = true;
    int32_t neededWidth = 0;
    int32_t neededHeight = 0;

    bool operator==(const DecodeKey&) const = default;
};

// The key of path decoded with options; none when the file cannot be read for its state.
std::optional<DecodeKey> KeyFor(const QString& path, const modFreeImage::DecodeOptions& options);

// A quarter of the memory available now (MemAvailable of /proc/meminfo), at most 1 GiB.
uint64_t DefaultPreloadBudget();

class PreloadCache {
public:
    uint64_t Budget() const { return m_budget; }
    // A new budget drops every entry.
    void SetBudget(uint64_t bytes);
    uint64_t Used() const { return m_used; }

    // Keeps a successful decode when it fits the budget beside the entries already kept; false
    // (the decode dropped) otherwise.
    bool Put(const DecodeKey& key, modFreeImage::DecodeResult result);
    // Hands the entry out (it leaves the cache); none when there is none for key.
    std::optional<modFreeImage::DecodeResult> Take(const DecodeKey& key);
    bool Contains(const DecodeKey& key) const;
    // Drops every entry whose key is not among keep.
    void KeepOnly(const std::vector<DecodeKey>& keep);
    void Clear();

private:
    struct Entry {
        DecodeKey key;
        modFreeImage::DecodeResult result;
        uint64_t bytes = 0;
    };
    std::vector<Entry> m_entries;
    uint64_t m_budget = 0;
    uint64_t m_used = 0;
};

} // namespace orv
