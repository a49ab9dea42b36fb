#pragma once
// The fixed map from file extensions to FreeImage format numbers that the loader falls back on
// when FreeImage cannot identify a file by its content. Plain C++ so that the decoder can use it
// outside the control.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::format {

// FreeImage's FREE_IMAGE_FORMAT numbers as the control publishes them; -1 means unknown.
inline constexpr int32_t kFifUnknown = -1;
inline constexpr int32_t kFifBmp = 0;
inline constexpr int32_t kFifJpeg = 2;
inline constexpr int32_t kFifPbm = 7;
inline constexpr int32_t kFifPng = 13;
inline constexpr int32_t kFifTiff = 18;
inline constexpr int32_t kFifWebp = 35;
// Formats that only the codec libraries decode have numbers of their own, well above
// FreeImage's, so that FreeImage never takes them for one of its formats.
inline constexpr int32_t kFifHeif = 100;
inline constexpr int32_t kFifAvif = 101;
inline constexpr int32_t kFifJxl = 102;
inline constexpr int32_t kFifPam = 103;
inline constexpr int32_t kFifQoi = 104;

// The extension of a path as the map is looked up with: the text after the last "." when that
// dot comes after the last "/"; the whole text when there is no dot at all (so a bare "jpg"
// works); empty when the last dot lies in a folder name. Returned as it stands, without dot.
std::string MapExtensionOfPath(std::string_view path);

// The extension of a path for messages: the text after the last "." when that dot comes after
// the last "/", in the case it has in the path; empty otherwise.
std::string ExtensionForMessage(std::string_view path);

// The FreeImage number for a path, an extension with or without dot, in any case; -1 when the
// extension is not in the map (GIF, JBIG and CUR are not).
int32_t FifFromExtension(std::string_view pathOrExtension);

} // namespace orv::format
