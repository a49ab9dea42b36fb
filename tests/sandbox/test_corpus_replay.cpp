// Replays saved crash inputs of the fuzz target and the malformed pictures of gdk-pixbuf's test
// suite (Debian package gdk-pixbuf-tests) through the decoder process, as the viewer loads
// them: every file ends as a picture or as one of the load's error codes with its text, and
// the viewer's side never goes down. Files on which the decoder process itself failed (and was
// contained) are listed in the output.

#include "DecoderTestSupport.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPixbufSuite = "/usr/libexec/installed-tests/gdk-pixbuf/test-images";

std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool IsContained(const modFreeImage::DecodeResult& result) {
    return result.error.description.starts_with("The file could not be decoded safely");
}

class CorpusReplay : public ::testing::Test {
protected:
    // Decodes one file and checks that the outcome is one the control knows.
    void Replay(const std::string& path, const std::string& label, int32_t forceType) {
        modFreeImage::DecodeOptions options;
        options.forceType = forceType;
        const modFreeImage::DecodeResult result = m_decoder.DecodeFile(path, options);
        SCOPED_TRACE(label);
        if (result.Ok()) {
            ++m_decoded;
            EXPECT_FALSE(result.pixels.Empty());
            return;
        }
        EXPECT_TRUE(result.error.code == modFreeImage::kErrFormatNotSupported ||
                    result.error.code == modFreeImage::kErrConvertBitmap ||
                    result.error.code == modFreeImage::kErrUnknown)
            << result.error.code;
        EXPECT_FALSE(result.error.description.empty());
        EXPECT_TRUE(result.pixels.Empty());
        if (IsContained(result)) {
            m_contained.push_back(label + ": " + result.error.description);
        } else {
            ++m_refused;
        }
    }

    void Report(const std::string& what) const {
        std::cout << what << ": " << m_decoded << " decoded, " << m_refused << " refused, "
                  << m_contained.size() << " contained\n";
        for (const std::string& line : m_contained) {
            std::cout << "  contained: " << line << "\n";
        }
    }

    fixtures::TempFolder m_folder;
    // Shorter limits than the viewer's, so that a hang costs seconds and a runaway allocation
    // stops at 2 GB; every picture of these suites is small.
    sandbox::DecoderProcess m_decoder{testing::DecoderProgram(), {5000, uint64_t{2} << 30}};
    int m_decoded = 0;
    int m_refused = 0;
    std::vector<std::string> m_contained;
};

// Saved crash inputs: those that the decoder's input checks know are refused before FreeImage
// sees them; the others may bring the decoder process down, never the viewer.
TEST_F(CorpusReplay, SavedCrashInputs) {
    const std::vector<fs::path> files = FilesUnder(ORV_FUZZ_CRASHES_DIR);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(file.string());
        fuzzing::FuzzInput input;
        ASSERT_TRUE(fuzzing::ParseFuzzInput(bytes.data(), bytes.size(), input)) << file;
        const std::string payload = m_folder.File(file.filename().string());
        fixtures::WriteBytes(payload,
                             std::vector<uint8_t>(input.file, input.file + input.fileSize));
        Replay(payload, file.filename().string(), input.forceType);
    }
    Report("saved crash inputs");
    EXPECT_GT(m_refused, 0);
}

TEST_F(CorpusReplay, MalformedPicturesOfThePixbufSuite) {
    ASSERT_TRUE(fs::is_directory(kPixbufSuite))
        << kPixbufSuite << " is missing: scripts/setup installs gdk-pixbuf-tests";
    const std::vector<fs::path> files = FilesUnder(kPixbufSuite);
    for (const fs::path& file : files) {
        Replay(file.string(), fs::relative(file, kPixbufSuite).string(), -1);
    }
    Report("gdk-pixbuf test images");
    EXPECT_GT(m_decoded + m_refused, 0);
}

} // namespace
} // namespace orv
