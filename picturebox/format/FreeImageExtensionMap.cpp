#include "picturebox/format/FreeImageExtensionMap.h"

#include <array>
#include <utility>

namespace orv::format {
namespace {

// Lower-case extensions with their dot. IFF and LBM share FreeImage's number 5.
constexpr std::array<std::pair<std::string_view, int32_t>, 56> kExtensionToFormat{{
    {".bmp", 0},
    {".cut", 21},
    {".ico", 1},
    {".iff", 5},
    {".jng", 3},
    {".jpg", 2},
    {".jpeg", 2},
    {".jpe", 2},
    {".koala", 4},
    {".lbm", 5},
    {".mng", 6},
    {".pbm", 7},
    {".pbmraw", 8},
    {".pcd", 9},
    {".pcx", 10},
    {".pgm", 11},
    {".pgmraw", 12},
    {".png", 13},
    {".ppm", 14},
    {".ppmraw", 15},
    {".psd", 20},
    {".ras", 16},
    {".targa", 17},
    {".tga", 17},
    {".tiff", 18},
    {".tif", 18},
    {".wbmp", 19},
    // Formats the codec libraries decode.
    {".webp", kFifWebp},
    {".heic", kFifHeif},
    {".heif", kFifHeif},
    {".avif", kFifAvif},
    {".jxl", kFifJxl},
    {".pam", kFifPam},
    {".qoi", kFifQoi},
    // FreeImage's formats after the original table; every camera RAW goes to its LibRaw loader.
    {".exr", 29},
    {".hdr", 26},
    {".j2k", 30},
    {".j2c", 30},
    {".jp2", 31},
    {".pfm", 32},
    {".sgi", 28},
    {".rgb", 28},
    {".rgba", 28},
    {".bw", 28},
    {".xpm", 23},
    {".xbm", 22},
    {".dds", 24},
    {".cr2", 34},
    {".cr3", 34},
    {".nef", 34},
    {".arw", 34},
    {".dng", 34},
    {".orf", 34},
    {".rw2", 34},
    {".raf", 34},
    {".pef", 34},
}};

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string MapExtensionOfPath(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::string(path);
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot) {
        return {};
    }
    return std::string(path.substr(dot + 1));
}

std::string ExtensionForMessage(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) {
        return {};
    }
    return std::string(path.substr(dot + 1));
}

int32_t FifFromExtension(std::string_view pathOrExtension) {
    std::string ext = MapExtensionOfPath(pathOrExtension);
    // A path whose last dot lies in a folder name is looked up as a whole, which never matches.
    if (ext.empty()) {
        ext = std::string(pathOrExtension);
    }
    for (char& c : ext) {
        c = AsciiLower(c);
    }
    if (ext.empty() || ext.front() != '.') {
        ext.insert(ext.begin(), '.');
    }
    for (const auto& [key, fif] : kExtensionToFormat) {
        if (key == ext) {
            return fif;
        }
    }
    return kFifUnknown;
}

} // namespace orv::format
