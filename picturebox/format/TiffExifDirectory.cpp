#include "picturebox/format/TiffExifDirectory.h"

#include "picturebox/format/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orv::format {

namespace {

constexpr char kExifSignature[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t kExifSignatureSize = sizeof(kExifSignature);
constexpr size_t kEntrySize = 12;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagExif = 0x8769;
constexpr uint16_t kTagGps = 0x8825;
constexpr uint16_t kTagInterop = 0xa005;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeIfd = 13;
constexpr uint64_t kMaxClassicOffset = 0xffffffffULL;

// The tags of the block's first directory that describe the picture rather than its layout
// (which the written file states for itself), and the pointers to its EXIF and GPS directories.
constexpr uint16_t kDescribingTags[] = {
    0x010d, // DocumentName
    0x010e, // ImageDescription
    0x010f, // Make
    0x0110, // Model
    0x0131, // Software
    0x0132, // DateTime
    0x013b, // Artist
    0x013c, // HostComputer
    0x8298, // Copyright
    kTagExif, kTagGps,
};

// Tags of the EXIF directory that describe JPEG-compressed data only, which a TIFF file may not
// carry.
constexpr uint16_t kJpegOnlyTags[] = {
    0x9101, // ComponentsConfiguration
    0x9102, // CompressedBitsPerPixel
};

// Bytes of one value of a field type; 0 for a type this code does not know.
size_t UnitSize(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case kTypeIfd:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

// The width of the numbers a value is made of, which a change of byte order turns round.
size_t SwapWidth(uint16_t type) {
    switch (type) {
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case kTypeIfd:
    case 5:
    case 10:
        return 4;
    case 12:
        return 8;
    default:
        return 1;
    }
}

using Order = ByteOrder;

struct Directory;

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::string value;              // in the file's byte order
    std::string own;                // an entry of the file's own directory, kept as it is
    std::shared_ptr<Directory> sub; // the directory a pointer tag leads to
};

struct Directory {
    std::vector<Entry> entries;
    std::string next = std::string(4, '\0');
};

// Reads the directories of the EXIF block, turning values into the file's byte order. Every
// offset is checked against the block, the nesting is bounded, and so is the sum of the
// copied values (entries may share one large value).
class BlockReader {
public:
    BlockReader(const unsigned char* tiff, size_t size, Order from, Order to)
        : m_tiff(tiff), m_size(size), m_from(from), m_to(to), m_budget(2 * size + 65536) {}

    // Level 0 is the first directory, 1 the EXIF and GPS directories, 2 the interoperability
    // one. Nothing when the directory does not hold together.
    std::shared_ptr<Directory> Read(uint64_t offset, int level) {
        if (level > 2 || offset + 2 > m_size) {
            return nullptr;
        }
        const uint16_t count = m_from.U16(m_tiff + offset);
        if (offset + 2 + uint64_t{count} * kEntrySize > m_size) {
            return nullptr;
        }
        auto directory = std::make_shared<Directory>();
        for (uint16_t i = 0; i < count; ++i) {
            const unsigned char* field = m_tiff + offset + 2 + size_t{i} * kEntrySize;
            Entry entry;
            entry.tag = m_from.U16(field);
            entry.type = m_from.U16(field + 2);
            entry.count = m_from.U32(field + 4);
            if (level == 0 && std::find(std::begin(kDescribingTags), std::end(kDescribingTags),
                                        entry.tag) == std::end(kDescribingTags)) {
                continue;
            }
            if (level == 1 && std::find(std::begin(kJpegOnlyTags), std::end(kJpegOnlyTags),
                                        entry.tag) != std::end(kJpegOnlyTags)) {
                continue;
            }
            if (IsPointer(entry.tag, level)) {
                if (entry.count != 1 || (entry.type != kTypeLong && entry.type != kTypeIfd)) {
                    continue;
                }
                entry.type = kTypeLong;
                entry.sub = Read(m_from.U32(field + 8), level + 1);
                if (!entry.sub) {
                    continue;
                }
            } else if (!Value(field, entry)) {
                continue;
            }
            if (m_overBudget) {
                return nullptr;
            }
            directory->entries.push_back(std::move(entry));
        }
        return directory;
    }

    bool OverBudget() const { return m_overBudget; }

private:
    static bool IsPointer(uint16_t tag, int level) {
        return (level == 0 && (tag == kTagExif || tag == kTagGps)) ||
               (level == 1 && tag == kTagInterop);
    }

    bool Value(const unsigned char* field, Entry& entry) {
        const size_t unit = UnitSize(entry.type);
        const uint64_t bytes = uint64_t{entry.count} * unit;
        if (unit == 0 || bytes == 0 || bytes > m_size) {
            return false;
        }
        const unsigned char* source = field + 8;
        if (bytes > 4) {
            const uint64_t at = m_from.U32(field + 8);
            if (at + bytes > m_size) {
                return false;
            }
            source = m_tiff + at;
        }
        if (bytes > m_budget) {
            m_overBudget = true;
            return false;
        }
        m_budget -= bytes;
        entry.value.assign(reinterpret_cast<const char*>(source), static_cast<size_t>(bytes));
        const size_t width = SwapWidth(entry.type);
        if (m_from.little != m_to.little && width > 1) {
            for (size_t i = 0; i + width <= entry.value.size(); i += width) {
                std::reverse(entry.value.begin() + static_cast<std::ptrdiff_t>(i),
                             entry.value.begin() + static_cast<std::ptrdiff_t>(i + width));
            }
        }
        return true;
    }

    const unsigned char* m_tiff;
    size_t m_size;
    Order m_from;
    Order m_to;
    uint64_t m_budget;
    bool m_overBudget = false;
};

// Lays directories out one after the other from the end of the file, values after the
// directory that names them, each at an even offset as TIFF wants.
class Writer {
public:
    Writer(Order order, uint64_t fileSize) : m_order(order), m_fileSize(fileSize) {}

    uint32_t Place(const Directory& directory) {
        Align();
        const size_t at = m_out.size();
        const size_t count = directory.entries.size();
        m_out.append(2 + count * kEntrySize + 4, '\0');
        m_order.Put16(m_out, at, static_cast<uint16_t>(count));
        for (size_t i = 0; i < count; ++i) {
            const Entry& entry = directory.entries[i];
            const size_t field = at + 2 + i * kEntrySize;
            if (!entry.own.empty()) {
                m_out.replace(field, kEntrySize, entry.own);
                continue;
            }
            m_order.Put16(m_out, field, entry.tag);
            m_order.Put16(m_out, field + 2, entry.type);
            m_order.Put32(m_out, field + 4, entry.count);
            if (entry.sub) {
                m_order.Put32(m_out, field + 8, Place(*entry.sub));
            } else if (entry.value.size() <= 4) {
                m_out.replace(field + 8, entry.value.size(), entry.value);
            } else {
                Align();
                m_order.Put32(m_out, field + 8, Offset(m_out.size()));
                m_out += entry.value;
            }
        }
        m_out.replace(at + 2 + count * kEntrySize, 4, directory.next);
        return Offset(at);
    }

    // False when the file would grow past what a classic TIFF can point to.
    bool Fits() const { return m_fileSize + m_out.size() <= kMaxClassicOffset; }
    std::string Take() { return std::move(m_out); }

private:
    void Align() {
        if ((m_fileSize + m_out.size()) % 2 != 0) {
            m_out += '\0';
        }
    }
    uint32_t Offset(size_t local) const { return static_cast<uint32_t>(m_fileSize + local); }

    Order m_order;
    uint64_t m_fileSize;
    std::string m_out;
};

// The file's own first directory, its entries kept byte for byte; nothing when it cannot be
// read whole.
std::shared_ptr<Directory> FileDirectory(const ReadAt& read, uint64_t fileSize, Order order,
                                         uint64_t offset) {
    unsigned char countBytes[2];
    if (offset + 2 > fileSize || !read(offset, countBytes, 2)) {
        return nullptr;
    }
    const uint16_t count = order.U16(countBytes);
    const size_t size = size_t{count} * kEntrySize + 4;
    if (offset + 2 + size > fileSize) {
        return nullptr;
    }
    std::string bytes(size, '\0');
    if (!read(offset + 2, bytes.data(), size)) {
        return nullptr;
    }
    auto directory = std::make_shared<Directory>();
    for (uint16_t i = 0; i < count; ++i) {
        Entry entry;
        entry.own = bytes.substr(size_t{i} * kEntrySize, kEntrySize);
        entry.tag = order.U16(reinterpret_cast<const unsigned char*>(entry.own.data()));
        directory->entries.push_back(std::move(entry));
    }
    directory->next = bytes.substr(size - 4);
    return directory;
}

} // namespace

std::optional<TiffExifPatch> TiffExifPatchFor(const ReadAt& read, uint64_t fileSize,
                                              const std::string& exif) {
    if (exif.size() < kExifSignatureSize + 8 ||
        std::memcmp(exif.data(), kExifSignature, kExifSignatureSize) != 0) {
        return std::nullopt;
    }
    unsigned char header[8];
    Order order;
    if (fileSize < 8 || !read(0, header, 8) || !ByteOrder::FromTiffHeader(header, order)) {
        return std::nullopt;
    }
    const auto* tiff = reinterpret_cast<const unsigned char*>(exif.data()) + kExifSignatureSize;
    const size_t tiffSize = exif.size() - kExifSignatureSize;
    Order blockOrder;
    if (!ByteOrder::FromTiffHeader(tiff, blockOrder)) {
        return std::nullopt;
    }
    BlockReader reader(tiff, tiffSize, blockOrder, order);
    const std::shared_ptr<Directory> block = reader.Read(blockOrder.U32(tiff + 4), 0);
    const std::shared_ptr<Directory> first =
        FileDirectory(read, fileSize, order, order.U32(header + 4));
    if (!block || reader.OverBudget() || !first) {
        return std::nullopt;
    }

    // The file's own tags stay as written; the block adds those the file lacks.
    Directory merged;
    merged.next = first->next;
    for (Entry& entry : first->entries) {
        if (entry.tag != kTagOrientation) {
            merged.entries.push_back(std::move(entry));
        }
    }
    for (Entry& entry : block->entries) {
        const bool present = std::any_of(merged.entries.begin(), merged.entries.end(),
                                         [&](const Entry& e) { return e.tag == entry.tag; });
        if (!present) {
            merged.entries.push_back(std::move(entry));
        }
    }
    Entry orientation;
    orientation.tag = kTagOrientation;
    orientation.type = kTypeShort;
    orientation.count = 1;
    orientation.value = std::string(2, '\0');
    order.Put16(orientation.value, 0, 1);
    merged.entries.push_back(std::move(orientation));
    std::stable_sort(merged.entries.begin(), merged.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    Writer writer(order, fileSize);
    const uint32_t placed = writer.Place(merged);
    if (!writer.Fits()) {
        return std::nullopt;
    }
    TiffExifPatch patch;
    patch.appendix = writer.Take();
    patch.firstDirectory = std::string(4, '\0');
    order.Put32(patch.firstDirectory, 0, placed);
    return patch;
}

} // namespace orv::format
