/*
 * Tests cPalette's reading of palette text and files and its nearest-entry search, where distance
 * is the sum of channel differences and indices start at 1. It then tests the imaging routines
 * built on that search. PaletteLookup must agree with ClosestIndex on a dense sweep and at every
 * corner. ApplyPaletteDiffusion must reproduce reference::PaletteDiffusion on each DiffusionPath,
 * write the same pixels to target and work, and report progress in a fixed sequence. MapToPalette
 * must take the nearest entry, and bad inputs must throw OrvError with nothing changed.
 */
#include "DibFixtures.h"
#include "common/core/OrvError.h"
#include "picturebox/imaging/PaletteReduce.h"
#include "picturebox/imaging/PaletteReference.h"
#include "picturebox/imaging/cDIBSection.h"
#include "picturebox/imaging/cPalette.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

// Writes in binary mode so CR LF pairs stay as given. The temporary stream is closed at the end of
// the statement, so the file is complete before its path is returned.
std::string WriteFile(const fixtures::TempFolder& folder, const std::string& name,
                      const std::string& bytes) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void.
cPalette PaletteOf(const std::string& text) {
    cPalette palette;
    EXPECT_TRUE(palette.LoadFromText(text));
    return palette;
}

cPalette WebSafe() {
    cPalette palette;
    EXPECT_TRUE(palette.LoadFromFile(std::string(ORV_SOURCE_DIR) + "/data/PAL/216ie.pal"));
    return palette;
}

TEST(Palette, FileParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int32_t count;
    };
    // The cases show the parser's rules. Only CR LF ends a line, so LF-only text is a single line
    // and yields nothing, while a last line without an ending still counts. Title lines, a
    // trailing space and four numbers make a line that is skipped. Two spaces, letters, a sign, a
    // fraction or a value over 255 fail the whole load. Leading zeros read as decimal.
    const Case cases[] = {
        {"crlf", "Title\r\n0100\r\n3\r\n0 0 0\r\n255 255 255\r\n255 0 0", true, 3},
        {"lf only is one line", "Title\n0100\n3\n0 0 0\n255 255 255\n255 0 0\n", true, 0},
        {"value above 255", "Title\r\n1 2 3\r\n10 20 300\r\n", false, 0},
        {"trailing space skipped", "1 2 3 \r\n4 5 6\r\n", true, 1},
        {"two spaces in a row", "10  20\r\n", false, 0},
        {"not a number", "a b c\r\n", false, 0},
        {"signed", "-1 0 0\r\n", false, 0},
        {"fraction", "1.5 0 0\r\n", false, 0},
        {"four pieces skipped", "1 2 3 4\r\n\r\n", true, 0},
        {"leading zeros", "007 0255 0\r\n", true, 1},
        {"empty file", "", true, 0},
    };
    const fixtures::TempFolder folder;
    for (const Case& c : cases) {
        cPalette palette;
        // Every case rewrites the same parse.pal, so each load sees only its own text.
        EXPECT_EQ(palette.LoadFromFile(WriteFile(folder, "parse.pal", c.text)), c.ok) << c.name;
        EXPECT_EQ(palette.Count(), c.count) << c.name;
    }
    cPalette palette;
    // The single-piece line is skipped, so 1 2 3 is entry 1 and 007 0255 0 becomes entry 2, with
    // red 7 and green 255.
    ASSERT_TRUE(palette.LoadFromText("x\r\n1 2 3\r\n007 0255 0\r\n"));
    EXPECT_EQ(palette.Red(2), 7);
    EXPECT_EQ(palette.Green(2), 255);
    EXPECT_EQ(palette.Blue(1), 3);
}

// A failed load empties a palette that was loaded before, whether the path is missing or names a
// folder.
TEST(Palette, UnreadableFileFailsAndEmpties) {
    cPalette palette;
    ASSERT_TRUE(palette.LoadFromText("1 2 3\r\n"));
    EXPECT_FALSE(palette.LoadFromFile("/nonexistent/orv/none.pal"));
    EXPECT_EQ(palette.Count(), 0);
    ASSERT_TRUE(palette.LoadFromText("1 2 3\r\n"));
    EXPECT_FALSE(palette.LoadFromFile(std::filesystem::temp_directory_path().string()));
    EXPECT_EQ(palette.Count(), 0);
}

TEST(Palette, ShippedWebSafePalette) {
    const cPalette palette = WebSafe();
    ASSERT_EQ(palette.Count(), 216);
    std::ifstream file(std::string(ORV_SOURCE_DIR) + "/data/PAL/216ie.pal", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // The first LF must directly follow the first CR, and the loop checks that every LF has a CR
    // before it. The shipped file therefore uses CR LF throughout, the only line ending the parser
    // splits on.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_EQ(text[at - 1], '\r') << "line ending at " << at;
    }
    // Entries run red outer, green, blue inner over six levels from 0 to 255 in steps of 51, so
    // each triple finds its own index: (0, 0, 51) is 2 and (51, 0, 0) is 37.
    const uint8_t levels[] = {0, 51, 102, 153, 204, 255};
    int32_t index = 1;
    for (const uint8_t r : levels) {
        for (const uint8_t g : levels) {
            for (const uint8_t b : levels) {
                EXPECT_EQ(palette.ClosestIndex(r, g, b), index);
                ++index;
            }
        }
    }
}

TEST(Palette, ClosestIndexRules) {
    const cPalette pair = PaletteOf("0 0 0\r\n20 20 20\r\n20 20 20\r\n");
    EXPECT_EQ(pair.ClosestIndex(10, 10, 10), 1); // tie: the lower index
    EXPECT_EQ(pair.ClosestIndex(20, 20, 20), 2); // exact match, first of the equal entries
    EXPECT_EQ(pair.ClosestIndex(11, 10, 10), 2); // nearer by the sum of differences
    const cPalette white = PaletteOf("255 255 255\r\n");
    EXPECT_EQ(white.ClosestIndex(0, 0, 0), 0); // distance 765 is never chosen
    // Black to this single white entry is 764 away, so it is picked.
    EXPECT_EQ(white.ClosestIndex(0, 0, 1), 1);
    EXPECT_EQ(cPalette().ClosestIndex(1, 2, 3), 0);
}

// The fast lookup must give the plain scan's answer, ties and the rejected distance included.
TEST(Palette, LookupMatchesPlainScan) {
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        // Red takes one of six levels and blue one of three, so the 40 entries share many values
        // and many queries tie.
        const int r = static_cast<int>(rng() % 6) * 51; // duplicates and ties on purpose
        text += std::to_string(r) + " " + std::to_string(rng() % 256) + " " +
                std::to_string((rng() % 3) * 127) + "\r\n";
    }
    const cPalette palettes[] = {WebSafe(), PaletteOf(text), PaletteOf("255 255 255\r\n"),
                                 PaletteOf("0 0 0\r\n255 255 255\r\n")};
    for (const cPalette& palette : palettes) {
        imaging::PaletteLookup lookup(palette);
        // Red steps by 3 and green by 5 from 1, with every blue, giving 86 * 51 * 256 = 1,122,816
        // queries per palette. Green never hits 0 or 255, so the eight corners are checked
        // separately below.
        for (int r = 0; r < 256; r += 3) {
            for (int g = 1; g < 256; g += 5) {
                for (int b = 0; b < 256; ++b) {
                    ASSERT_EQ(lookup.ClosestIndex(r, g, b), palette.ClosestIndex(r, g, b))
                        << r << "," << g << "," << b;
                }
            }
        }
        for (int corner = 0; corner < 8; ++corner) {
            const int r = corner & 4 ? 255 : 0, g = corner & 2 ? 255 : 0, b = corner & 1 ? 255 : 0;
            EXPECT_EQ(lookup.ClosestIndex(r, g, b), palette.ClosestIndex(r, g, b));
        }
    }
}

// Records each progress callback as a line, so a test can check the exact sequence and text.
struct Events : imaging::ProgressSink {
    std::vector<std::string> log;
    void InitProgress(int32_t lMax, const std::string& d) override {
        log.push_back("init " + std::to_string(lMax) + " " + d);
    }
    void Progress(int32_t lPosition, const std::string& d) override {
        log.push_back("progress " + std::to_string(lPosition) + " " + d);
    }
    void Complete(int32_t, const std::string& d) override { log.push_back("complete " + d); }
};

using testing::Pixels;
using testing::RandomDib;

// Each palette, picture size and DiffusionPath must give the reference's bytes in both target and
// work. target is built with seed 11 like source, so the two begin equal. Progress is one init,
// then w progress lines, then one complete; for w = 37, the init and the last progress carry 3 *
// 37 - 3 = 108.
TEST(Palette, DiffusionMatchesPlainArithmetic) {
    // A palette too large for byte-sized indices takes the wide tables.
    std::string large;
    for (int i = 0; i < 300; ++i) {
        large += std::to_string(i * 37 % 256) + " " + std::to_string(i * 91 % 256) + " " +
                 std::to_string(i * 53 % 256) + "\r\n";
    }
    const cPalette palettes[] = {WebSafe(), PaletteOf("0 0 0\r\n255 255 255\r\n250 10 10\r\n"),
                                 PaletteOf(large)};
    for (const cPalette& palette : palettes) {
        // Small pictures, one spanning several bands of columns and blocks of rows, and one
        // whose last block is shorter than a wide strip.
        for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{4, 1},
                                   std::pair{2100, 140}, std::pair{300, 75}}) {
            const cDIBSection source = RandomDib(w, h, 11);
            const std::vector<uint8_t> expected =
                imaging::reference::PaletteDiffusion(source.View(), palette);
            for (const imaging::DiffusionPath path :
                 {imaging::DiffusionPath::Fastest, imaging::DiffusionPath::Wide,
                  imaging::DiffusionPath::WideBitExtract, imaging::DiffusionPath::Portable}) {
                cDIBSection target = RandomDib(w, h, 11);
                cDIBSection work;
                work.Create(w, h);
                Events events;
                imaging::ApplyPaletteDiffusion(target.View(), work.View(), palette, events, path);
                EXPECT_EQ(Pixels(target), expected)
                    << w << "x" << h << ", path " << static_cast<int>(path);
                EXPECT_EQ(Pixels(work), expected);
                ASSERT_EQ(events.log.size(), static_cast<size_t>(w) + 2);
                EXPECT_EQ(events.log.front(),
                          "init " + std::to_string(3 * w - 3) + " Applying Palette");
                EXPECT_EQ(events.log[1], "progress 0 Applying Palette");
                EXPECT_EQ(events.log[w],
                          "progress " + std::to_string(3 * w - 3) + " Applying Palette");
                EXPECT_EQ(events.log.back(), "complete Applying Palette");
            }
        }
    }
}

// Every output pixel must be an exact entry: its nearest entry has to match it on all three
// channels.
TEST(Palette, DiffusionOutputsOnlyPaletteColours) {
    const cPalette palette = WebSafe();
    cDIBSection target = RandomDib(64, 48, 3);
    cDIBSection work;
    work.Create(64, 48);
    Events events;
    imaging::ApplyPaletteDiffusion(target.View(), work.View(), palette, events);
    const std::vector<uint8_t> px = Pixels(target);
    for (size_t i = 0; i < px.size(); i += 3) {
        const int32_t index = palette.ClosestIndex(px[i + 2], px[i + 1], px[i]);
        ASSERT_EQ(palette.Red(index), px[i + 2]);
        ASSERT_EQ(palette.Green(index), px[i + 1]);
        ASSERT_EQ(palette.Blue(index), px[i]);
    }
}

// Pixels already set to entries, spread over indices 1 to 216 by 1 + (x * 7 + y * 31) % 216, must
// pass through both diffusion and plain mapping unchanged.
TEST(Palette, PaletteColoursComeBackUnchanged) {
    const cPalette palette = WebSafe();
    cDIBSection target;
    target.Create(13, 7);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 13; ++x) {
            const int32_t i = 1 + (x * 7 + y * 31) % 216;
            uint8_t* p = target.View().Pixel(x, y);
            p[0] = palette.Blue(i);
            p[1] = palette.Green(i);
            p[2] = palette.Red(i);
        }
    }
    const std::vector<uint8_t> before = Pixels(target);
    cDIBSection work;
    work.Create(13, 7);
    Events events;
    imaging::ApplyPaletteDiffusion(target.View(), work.View(), palette, events);
    EXPECT_EQ(Pixels(target), before);
    imaging::MapToPalette(target.View(), palette);
    EXPECT_EQ(Pixels(target), before);
}

// Without diffusion, each pixel becomes the entry ClosestIndex picks for its own original colour.
TEST(Palette, MappingWithoutDiffusionTakesNearestColour) {
    const cPalette palette = WebSafe();
    cDIBSection picture = RandomDib(9, 4, 8);
    const std::vector<uint8_t> before = Pixels(picture);
    imaging::MapToPalette(picture.View(), palette);
    const std::vector<uint8_t> after = Pixels(picture);
    for (size_t i = 0; i < before.size(); i += 3) {
        const int32_t index = palette.ClosestIndex(before[i + 2], before[i + 1], before[i]);
        EXPECT_EQ(after[i + 2], palette.Red(index));
        EXPECT_EQ(after[i + 1], palette.Green(index));
        EXPECT_EQ(after[i], palette.Blue(index));
    }
}

// A palette that leaves a colour without an entry is refused before any pixel or event.
TEST(Palette, UnusablePaletteIsRefusedUntouched) {
    // An empty palette, and one whose two entries are both white.
    const cPalette unusable[] = {cPalette(), PaletteOf("255 255 255\r\n255 255 255\r\n")};
    for (const cPalette& palette : unusable) {
        cDIBSection target = RandomDib(5, 4, 2);
        cDIBSection work = RandomDib(5, 4, 9);
        const std::vector<uint8_t> before = Pixels(target);
        const std::vector<uint8_t> workBefore = Pixels(work);
        Events events;
        EXPECT_THROW(imaging::ApplyPaletteDiffusion(target.View(), work.View(), palette, events),
                     OrvError);
        EXPECT_THROW(imaging::MapToPalette(target.View(), palette), OrvError);
        EXPECT_EQ(Pixels(target), before);
        EXPECT_EQ(Pixels(work), workBefore);
        EXPECT_TRUE(events.log.empty());
    }
    // A work picture whose size differs from the target's is also refused.
    cDIBSection target = RandomDib(5, 4, 2);
    cDIBSection work = RandomDib(4, 4, 2);
    Events events;
    EXPECT_THROW(imaging::ApplyPaletteDiffusion(target.View(), work.View(), WebSafe(), events),
                 OrvError);
}

} // namespace
} // namespace orv
