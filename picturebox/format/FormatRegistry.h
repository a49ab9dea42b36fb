#pragma once
// The control's fixed registry of the image formats it knows by name: key, extensions,
// description and capabilities. It is the single source of the file-dialog filter strings,
// of the mapping between extensions and filter positions (counted from 1), and of the
// questions whether a format can be saved and whether a quality setting applies. The map
// from extensions to FreeImage format numbers is a separate table (FreeImageExtensionMap.h).

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

struct FormatRecord {
    QString Format;         // format key, upper case
    QStringList Extensions; // without dot, upper case
    QString Description;
    bool CanSave = false; // FreeImage can write it
    bool CanLoad = false;
    bool CanSetQuality = false; // a quality value applies when saving
};

class FormatRegistry {
public:
    // The highest record index. Records 0-25 are the control's original table; the formats of
    // the codec libraries follow (26-31), then FreeImage's formats the table left out (32-41).
    static constexpr int32_t kHighestIndex = 41;

    // Builds the table (the control's InitFormatTable); it never changes afterwards.
    FormatRegistry();

    // Members taking a record index raise OrvError 9 (subscript out of range) for an index
    // outside the table, except where noted.
    const FormatRecord& Record(int32_t index) const;

    int32_t FreeImageFormatCount() const { return kHighestIndex + 1; }
    QString FreeImageFormat(int32_t index) const;
    QString FreeImageFormatDescription(int32_t index) const;
    // The highest index of the record's extensions (number of extensions - 1).
    int32_t FreeImageFormatExtensionsCount(int32_t formatIndex) const;
    QString FreeImageFormatExtension(int32_t formatIndex, int32_t extensionIndex) const;
    // False for a negative index; error 9 above the table.
    bool FreeImageFormatCanSave(int32_t index) const;
    bool FreeImageFormatCanLoad(int32_t index) const;
    bool FreeImageCanSetQualitySave(int32_t index) const;

    // Registry index of the first record having the extension, given with or without a
    // leading dot, any case; -1 when none.
    int32_t FreeImageGetFormatIndex(const QString& strExtension) const;
    // Puts a "." in front of extension (the caller's text changes) unless it starts with one.
    // Returns the index of that extension (compared without the dot, any case) within the
    // record formatIndex, or -1 when the record does not have it or the index is outside the
    // table.
    int32_t FreeImageGetFormatExtensionIndex(int32_t formatIndex, QString& extension) const;

    // Position of the first loadable record having the extension (no dot, any case) in the
    // load dialog's filter list, where filter 1 is "All Supported formats"; -1 when none.
    int32_t GetLoadFilterIndex(const QString& strExtension) const;
    // Position (from 1) among the saveable records of the first one having the extension;
    // -1 when none.
    int32_t GetSaveFilterIndex(const QString& strExtension) const;
    // First extension of the saveable record at that filter position; "" when there is none.
    QString FreeImageGetSaveExt(int32_t filterIndex) const;

    // The save dialog's filter string; findFilterIndex receives GetSaveFilterIndex(fileExt).
    QString FreeImageSavePattern(int32_t& findFilterIndex, const QString& fileExt) const;
    // "*.EXT;" for every extension of every saveable record.
    QString FreeImageSavePatternExt() const;
    // The load dialog's filter string: "All Supported formats" and then one entry a record.
    QString FreeImageLoadPattern() const;
    // "*.EXT;" for every extension of every loadable record.
    QString FreeImageLoadPatternExt() const;

    // FreeImage format number for a path or an extension with or without dot, any case; -1
    // when the extension is not in the map.
    int32_t GetFIFFormatFromExtension(const QString& strExtension) const;

private:
    static bool HasExtension(const FormatRecord& record, const QString& extension);
};

} // namespace orv
