// The EXIF block on its way into PNG and TIFF files the saver writes: the eXIf chunk goes in
// before the first IDAT however the writer splits its bytes, and a block or file that does not
// hold together is left out rather than copied part-way.

#include "picturebox/format/PngExifChunk.h"
#include "picturebox/format/TiffExifDirectory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace orv::format {
namespace {

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

std::string Chunk(const char* type, const std::string& data) {
    const auto size = static_cast<uint32_t>(data.size());
    std::string chunk{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                      static_cast<char>(size >> 8), static_cast<char>(size)};
    return chunk + type + data + std::string("CRC!");
}

// The bytes that reach the sink when the stream is written in pieces of `piece` bytes.
std::string Passed(const std::string& stream, const std::string& chunk, size_t piece) {
    std::string out;
    PngChunkInserter inserter(chunk, [&out](const char* data, size_t size) {
        out.append(data, size);
        return true;
    });
    for (size_t at = 0; at < stream.size(); at += piece) {
        EXPECT_TRUE(inserter.Write(stream.data() + at, std::min(piece, stream.size() - at)));
    }
    EXPECT_TRUE(inserter.Finish());
    return out;
}

TEST(PngExif, TheChunkCarriesTheTiffStructureWithItsCrc) {
    const std::string tiff("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);
    EXPECT_EQ(PngExifChunk(std::string("Exif\0\0", 6) + tiff),
              std::string("\0\0\0\x0e", 4) + "eXIf" + tiff + std::string("\0\xd2\x53\x93", 4));
    EXPECT_EQ(PngExifChunk(tiff), std::string());
    EXPECT_EQ(PngExifChunk(std::string("Exif\0\0", 6)), std::string());
}

TEST(PngExif, TheChunkGoesBeforeTheFirstIdatHoweverTheBytesAreSplit) {
    const std::string exif = Chunk("eXIf", "the block");
    const std::string head =
        kSignature + Chunk("IHDR", std::string(13, 'h')) + Chunk("iCCP", std::string(300, 'p'));
    const std::string tail =
        Chunk("IDAT", std::string(40, 'd')) + Chunk("IDAT", "IDAT") + Chunk("IEND", "");
    for (size_t piece = 1; piece <= head.size() + tail.size(); ++piece) {
        ASSERT_EQ(Passed(head + tail, exif, piece), head + exif + tail) << piece;
    }
}

TEST(PngExif, StreamsThatAreNotForItPassUnchanged) {
    const std::string exif = Chunk("eXIf", "the block");
    const std::string own = kSignature + Chunk("eXIf", "its own") + Chunk("IDAT", "d");
    const std::string noPixels = kSignature + Chunk("IHDR", "h") + Chunk("IEND", "");
    const std::string notPng = std::string("GIF89a and more bytes than a signature");
    const std::string cut = kSignature + std::string("\0\0", 2);
    for (const std::string& stream : {own, noPixels, notPng, cut}) {
        for (const size_t piece : {size_t{1}, size_t{3}, stream.size()}) {
            EXPECT_EQ(Passed(stream, exif, piece), stream) << piece;
        }
    }
    EXPECT_EQ(Passed(own, std::string(), 1), own);
}

TEST(PngExif, AFailingSinkIsReported) {
    PngChunkInserter inserter(Chunk("eXIf", "x"), [](const char*, size_t) { return false; });
    const std::string stream = kSignature + Chunk("IDAT", "d");
    EXPECT_FALSE(inserter.Write(stream.data(), stream.size()));
}

// Little-endian helpers for the TIFF structures below.
std::string U16(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16));
}
std::string Field(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return U16(tag) + U16(type) + U32(count) + U32(value);
}

// A TIFF file whose only directory holds the width.
const std::string kFile = std::string("II*\0\x08\0\0\0", 8) + U16(1) + Field(256, 3, 1, 7) + U32(0);

std::optional<TiffExifPatch> PatchFor(const std::string& file, const std::string& tiff) {
    const ReadAt read = [&file](uint64_t offset, void* buffer, size_t size) {
        if (offset + size > file.size()) {
            return false;
        }
        std::memcpy(buffer, file.data() + offset, size);
        return true;
    };
    return TiffExifPatchFor(read, file.size(), std::string("Exif\0\0", 6) + tiff);
}

TEST(TiffExif, TheFirstDirectoryIsWrittenAgainAtTheEnd) {
    // Make ("Cam" inline), and an EXIF directory with the date stored after it.
    const std::string date = "2024:05:06 07:08:09";
    const std::string block = std::string("II*\0\x08\0\0\0", 8) + U16(2) +
                              Field(0x010f, 2, 4, 0x006d6143) + Field(0x8769, 4, 1, 38) + U32(0) +
                              U16(1) + Field(0x9003, 2, 20, 56) + U32(0) + date + '\0';
    const std::optional<TiffExifPatch> patch = PatchFor(kFile, block);
    ASSERT_TRUE(patch);
    // The file is 26 bytes: the new directory starts there, with the width, Make, the
    // orientation 1 and the pointer to the EXIF directory, which follows it.
    EXPECT_EQ(patch->firstDirectory, U32(26));
    const std::string first = U16(4) + Field(256, 3, 1, 7) + Field(0x010f, 2, 4, 0x006d6143) +
                              Field(0x0112, 3, 1, 1) + Field(0x8769, 4, 1, 26 + 54) + U32(0);
    const std::string exif = U16(1) + Field(0x9003, 2, 20, 26 + 54 + 18) + U32(0) + date + '\0';
    EXPECT_EQ(patch->appendix, first + exif);
}

TEST(TiffExif, WhatDoesNotHoldTogetherIsLeftOut) {
    const std::string header("II*\0\x08\0\0\0", 8);
    struct Case {
        const char* what;
        std::string file;
        std::string block;
    };
    std::string bigTiff = kFile;
    bigTiff[2] = 43;
    // Sixty entries share one value of half the block's size.
    std::string shared = header + U16(60);
    for (int i = 0; i < 60; ++i) {
        shared += Field(0x010e, 7, 4000, 8 + 2 + 60 * 12 + 4);
    }
    shared += U32(0) + std::string(4000, 'v');
    const Case cases[] = {
        {"block cut in its directory", kFile, header + U16(3) + Field(0x010f, 2, 4, 0)},
        {"block of no byte order", kFile, std::string("XX*\0\x08\0\0\0", 8) + U16(0) + U32(0)},
        {"first directory outside the block", kFile, std::string("II*\0\xff\0\0\0", 8)},
        {"values repeated past the budget", kFile, shared},
        {"file that is not a TIFF", std::string("\x89PNG\r\n\x1a\n", 8) + kFile,
         header + U16(0) + U32(0)},
        {"BigTIFF file", bigTiff, header + U16(0) + U32(0)},
        {"file cut in its directory", kFile.substr(0, 20), header + U16(0) + U32(0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PatchFor(c.file, c.block)) << c.what;
    }
    // Entries whose values lie outside the block, and a loop of EXIF pointers, are dropped.
    const std::string loose = header + U16(3) + Field(0x010f, 2, 40, 9000) +
                              Field(0x0110, 99, 1, 0) + Field(0x8769, 4, 1, 8) + U32(0);
    const std::optional<TiffExifPatch> patch = PatchFor(kFile, loose);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->appendix.substr(0, 2), U16(3));
}

} // namespace
} // namespace orv::format
