/*
 * Keeps decoded pictures in a vector under a byte budget, and builds the keys that decide whether
 * a kept decode still matches its file. KeyFor stats the file and copies the decode options into a
 * key. Put adds an entry only when it fits beside the bytes counted in m_used, while Take,
 * KeepOnly and Clear subtract what they remove, so m_used stays the sum of the entries' bytes.
 * Every lookup is a linear scan comparing whole keys.
 */
#include "picturebox/document/PreloadCache.h"

#include "common/Paths.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace orv {

namespace {

constexpr uint64_t kMostBudget = uint64_t{1} << 30;

// MemAvailable in bytes; 0 when the kernel does not say.
uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    uint64_t kilobytes = 0;
    std::string unit;
    // Each line is read as name, value and unit, and the value is in kilobytes: 2,000,000 kB gives
    // 2,048,000,000 bytes.
    while (meminfo >> name >> kilobytes >> unit) {
        if (name == "MemAvailable:") {
            return kilobytes * 1024;
        }
    }
    return 0;
}

} // namespace

std::optional<DecodeKey> KeyFor(const QString& path, const modFreeImage::DecodeOptions& options) {
    struct stat status {};
    // Paths stat cannot reach, and anything that is not a regular file, get no key.
    if (stat(PathToLocalName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    DecodeKey key;
    key.path = path;
    key.size = status.st_size;
    // The nanoseconds let a rewrite within the same second still change the key: 5 s and 200 ns
    // give 5,000,000,200.
    key.modifiedNs =
        static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    key.forceType = options.forceType;
    key.jpegFlags = options.jpegFlags;
    key.maxPixels = options.maxPixels;
    key.backColor = options.backColor;
    key.applyOrientation = options.applyOrientation;
    key.neededWidth = options.neededWidth;
    key.neededHeight = options.neededHeight;
    return key;
}

uint64_t DefaultPreloadBudget() {
    // With 8 GiB available a quarter is 2 GiB, so the budget is 1 GiB. When MemAvailable is
    // missing the budget is 0, and Put refuses every non-empty decode.
    return std::min(AvailableMemory() / 4, kMostBudget);
}

void PreloadCache::SetBudget(uint64_t bytes) {
    if (bytes != m_budget) {
        Clear();
        m_budget = bytes;
    }
}

bool PreloadCache::Put(const DecodeKey& key, modFreeImage::DecodeResult result) {
    if (!result.Ok() || Contains(key)) {
        return false;
    }
    const uint64_t bytes = result.pixels.ByteCount();
    // No entry is evicted to make room: with a budget of 100, 70 used and a decode of 40, the
    // decode is refused.
    if (m_used + bytes > m_budget) {
        return false;
    }
    m_used += bytes;
    m_entries.push_back({key, std::move(result), bytes});
    return true;
}

std::optional<modFreeImage::DecodeResult> PreloadCache::Take(const DecodeKey& key) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& e) { return e.key == key; });
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    // The result is moved out before erase destroys the entry.
    modFreeImage::DecodeResult result = std::move(found->result);
    m_used -= found->bytes;
    m_entries.erase(found);
    return result;
}

bool PreloadCache::Contains(const DecodeKey& key) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.key == key; });
}

void PreloadCache::KeepOnly(const std::vector<DecodeKey>& keep) {
    std::erase_if(m_entries, [&](const Entry& e) {
        const bool drop = std::find(keep.begin(), keep.end(), e.key) == keep.end();
        if (drop) {
            // The bytes are subtracted inside the predicate, so one pass both drops the entries
            // and keeps m_used correct.
            m_used -= e.bytes;
        }
        return drop;
    });
}

void PreloadCache::Clear() {
    m_entries.clear();
    m_used = 0;
}

} // namespace orv
