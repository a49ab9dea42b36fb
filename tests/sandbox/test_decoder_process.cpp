// The decoder process: the same results as decoding in-process, pixels handed over in shared
// memory, one process reused and replaced when it dies, crashes, hangs and runaway allocations
// contained, and the confinement visible from outside.

#include "DecoderTestSupport.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Confinement.h"
#include "picturebox/sandbox/SharedPixels.h"
#include "tests/picturebox/support/ExternalTools.h"
#include "tests/picturebox/support/PictureFixtures.h"
#include "tests/picturebox/support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv {
namespace {

using modFreeImage::DecodeOptions;
using modFreeImage::DecodeResult;

// A failure's text up to the reason its decoder gave: the reason is the library's own text,
// which for some damaged files depends on memory the library reads without initialising it
// (OpenEXR on a truncated file names one of two checks at random).
std::string WithoutReason(const std::string& description) {
    const size_t format = description.find(" (");
    const size_t reason = description.find(": ", format == std::string::npos ? 0 : format);
    return format == std::string::npos || reason == std::string::npos
               ? description
               : description.substr(0, reason);
}

void ExpectSameResult(const DecodeResult& inProcess, const DecodeResult& contained,
                      const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(contained.errorCode, inProcess.errorCode);
    EXPECT_EQ(WithoutReason(contained.errorDescription), WithoutReason(inProcess.errorDescription));
    EXPECT_EQ(contained.errorFlag, inProcess.errorFlag);
    EXPECT_EQ(contained.format, inProcess.format);
    EXPECT_EQ(contained.sourceBitsPerPixel, inProcess.sourceBitsPerPixel);
    EXPECT_EQ(contained.sourceImageType, inProcess.sourceImageType);
    ASSERT_EQ(contained.pixels.Width(), inProcess.pixels.Width());
    ASSERT_EQ(contained.pixels.Height(), inProcess.pixels.Height());
    EXPECT_EQ(
        std::memcmp(contained.pixels.Data(), inProcess.pixels.Data(), inProcess.pixels.ByteCount()),
        0);
}

// The name of the mapping that holds address in this process, from /proc/self/maps.
std::string MappingOf(const void* address) {
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        fields >> std::hex >> start >> dash >> end;
        if (wanted >= start && wanted < end) {
            const size_t slash = line.find('/');
            return slash == std::string::npos ? std::string() : line.substr(slash);
        }
    }
    return {};
}

// The value of a "Name:\tvalue" line of /proc/<pid>/status.
std::string StatusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) {
            const size_t value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

class DecoderProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        unsetenv(sandbox::kTestHooksVariable);
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = m_folder.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string WriteFixture(const char* name) {
        for (const auto& format : fixtures::WritableFormats()) {
            if (std::string(format.name) == name) {
                return fixtures::WriteFixture(format, m_folder.Path());
            }
        }
        return {};
    }

    fixtures::TempFolder m_folder;
    modFreeImage::Session m_session;
    sandbox::DecoderProcess m_decoder{testing::DecoderProgram(), testing::TestLimits()};
};

// Every writable format, whole, truncated and with flipped bytes: what the process gives back
// is exactly what decoding in-process gives, and one process serves them all.
TEST_F(DecoderProcessTest, ResultsMatchInProcessDecodingForEveryFormat) {
    DecodeOptions options;
    options.backColor = 0x00336699;
    const sandbox::Hello hello = m_decoder.Protections();
    ASSERT_EQ(hello.magic, sandbox::kHelloMagic);
    const pid_t pid = m_decoder.ProcessId();
    ASSERT_GT(pid, 0);
    for (const auto& format : fixtures::WritableFormats()) {
        const std::string path = fixtures::WriteFixture(format, m_folder.Path());
        ASSERT_FALSE(path.empty()) << format.name;
        std::vector<uint8_t> bytes = fixtures::ReadBytes(path);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> variants{{"whole", bytes}};
        variants.emplace_back(
            "truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        std::vector<uint8_t> flipped = bytes;
        for (size_t i = flipped.size() / 3; i < flipped.size(); i += 7) {
            flipped[i] ^= 0x5A;
        }
        variants.emplace_back("flipped", flipped);
        for (const auto& [variant, content] : variants) {
            const std::string file =
                m_folder.File(std::string(format.name) + "-" + variant + "." + format.extension);
            fixtures::WriteBytes(file, content);
            ExpectSameResult(modFreeImage::DecodeFile(file, options),
                             m_decoder.DecodeFile(file, options),
                             std::string(format.name) + " " + variant);
        }
    }
    EXPECT_EQ(m_decoder.ProcessId(), pid);
}

TEST_F(DecoderProcessTest, FilesThatCannotBeReadFailAsInProcess) {
    const std::string folder = m_folder.File("folder.png");
    std::filesystem::create_directory(folder);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing, mapped extension", m_folder.File("missing.png")},
        {"missing, unknown extension", m_folder.File("missing.xyz")},
        {"a folder", folder},
        {"empty", WriteFile("empty.tif", "")},
        {"unknown content", WriteFile("a.xyz", "not a picture")},
        {"unknown content, mapped extension", WriteFile("b.PCX", "not a picture")},
    };
    for (const auto& test : cases) {
        ExpectSameResult(modFreeImage::DecodeFile(test.path, {}),
                         m_decoder.DecodeFile(test.path, {}), test.what);
    }
}

// The codec libraries and Qt's readers work confined, including the threads of the codec
// libraries' pools (lossy WebP from 512 pixels wide filters on a second thread, libjxl and
// libheif decode in pools): the process gives what decoding in-process gives.
TEST_F(DecoderProcessTest, CodecDecodersWorkConfined) {
    using fixtures::RunTool;
    const std::string source = m_folder.File("source.png");
    ASSERT_TRUE(RunTool({"convert", "-size", "640x360", "-depth", "8", "plasma:fractal", "-seed",
                         "7", "-type", "TrueColor", source}));
    const struct {
        const char* file;
        std::vector<std::string> encode; // the encoded file's path follows
    } cases[] = {
        {"lossy.webp", {"cwebp", "-q", "80", source, "-o"}},
        {"photo.heic", {"heif-enc", "-q", "80", source, "-o"}},
        {"photo.avif", {"avifenc", "-d", "8", source}},
        {"photo.jxl", {"cjxl", source}},
        {"v5header.bmp", {"convert", source}},
    };
    const pid_t pid = m_decoder.ProcessId();
    for (const auto& c : cases) {
        const std::string file = m_folder.File(c.file);
        std::vector<std::string> command = c.encode;
        command.push_back(file);
        ASSERT_TRUE(RunTool(command)) << c.file;
        const DecodeResult contained = m_decoder.DecodeFile(file, {});
        ASSERT_TRUE(contained.Ok()) << c.file << ": " << contained.errorDescription;
        EXPECT_EQ(contained.pixels.Width(), 640);
        ExpectSameResult(modFreeImage::DecodeFile(file, {}), contained, c.file);
    }
    EXPECT_NE(m_decoder.ProcessId(), 0);
    EXPECT_TRUE(pid == 0 || m_decoder.ProcessId() == pid);
}

// A named pipe is not waited on: it reads as an empty file, as a file that cannot be read.
TEST_F(DecoderProcessTest, NamedPipeDoesNotBlock) {
    const std::string pipe = m_folder.File("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const DecodeResult result = m_decoder.DecodeFile(pipe, {});
    EXPECT_EQ(result.errorCode, modFreeImage::kErrConvertBitmap);
    EXPECT_EQ(result.errorDescription,
              "Unable to convert bitmap to DIP section (PNG: the file is empty or cannot be read)");
}

TEST_F(DecoderProcessTest, PixelsArriveInSharedMemoryWithoutACopy) {
    const std::string path = WriteFixture("png24");
    ASSERT_FALSE(path.empty());
    const DecodeResult result = m_decoder.DecodeFile(path, {});
    ASSERT_TRUE(result.Ok()) << result.errorDescription;
    EXPECT_TRUE(MappingOf(result.pixels.Data()).starts_with("/memfd:orv-pixels"))
        << MappingOf(result.pixels.Data());
}

// The memory of a freed picture is offered to the process again: the next picture of a
// similar size arrives in the same mapping.
TEST_F(DecoderProcessTest, FreedPictureMemoryIsDecodedIntoAgain) {
    const std::string path = WriteFixture("png24");
    const uint8_t* first = nullptr;
    {
        const DecodeResult result = m_decoder.DecodeFile(path, {});
        ASSERT_TRUE(result.Ok()) << result.errorDescription;
        first = result.pixels.Data();
    }
    const DecodeResult again = m_decoder.DecodeFile(path, {});
    ASSERT_TRUE(again.Ok()) << again.errorDescription;
    EXPECT_EQ(again.pixels.Data(), first);
    ExpectSameResult(modFreeImage::DecodeFile(path, {}), again, "decoded into used memory");
}

// Memory the process could still shrink is refused: reading it would end in SIGBUS.
TEST(SharedPixels, MappingRefusesUnsealedShortOrOversizedFiles) {
    constexpr off_t kBytes = 4 * 4 * 3;
    const struct {
        const char* what;
        bool seal;
        off_t size;
        bool mapped;
    } cases[] = {
        {"sealed, exact size", true, kBytes, true},
        {"sealed, a little larger", true, kBytes + 8, true},
        {"not sealed", false, kBytes, false},
        {"sealed, too small", true, kBytes - 1, false},
        {"sealed, over twice the size", true, kBytes * 2 + 4, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, test.size), 0);
        if (test.seal) {
            ASSERT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
        }
        const format::PixelBuffer pixels = sandbox::MapSharedPixels(fd, 4, 3);
        EXPECT_EQ(!pixels.Empty(), test.mapped);
    }
}

TEST_F(DecoderProcessTest, ProcessKilledBetweenPicturesIsReplaced) {
    const std::string path = WriteFixture("bmp24");
    ASSERT_TRUE(m_decoder.DecodeFile(path, {}).Ok());
    const pid_t first = m_decoder.ProcessId();
    // Waits for the end of the process (without reaping it, which is the decoder's part).
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, first, 0));
    ASSERT_GE(exited, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    pollfd waitFor{exited, POLLIN, 0};
    ASSERT_EQ(poll(&waitFor, 1, -1), 1);
    close(exited);
    const DecodeResult again = m_decoder.DecodeFile(path, {});
    EXPECT_TRUE(again.Ok()) << again.errorDescription;
    EXPECT_NE(m_decoder.ProcessId(), first);
}

// Each misbehaviour ends as code 170 with its own text, the process is replaced, and the next
// picture decodes again.
TEST_F(DecoderProcessTest, CrashHangAndRunawayAllocationAreContained) {
    setenv(sandbox::kTestHooksVariable, "1", 1);
    const std::string good = WriteFixture("png24");
    const sandbox::Hello hello = m_decoder.Protections();
    const struct {
        const char* hook;
        const char* text;
    } cases[] = {
        {"abort", sandbox::kTextUnsafeCrash},
        {"loop", sandbox::kTextUnsafeTime},
        {"allocate", sandbox::kTextUnsafeMemory},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.hook);
        if (std::string(test.hook) == "allocate" &&
            (hello.protections & sandbox::kMemoryLimit) == 0) {
            continue; // without an address-space limit (sanitizer builds) it would take the machine
        }
        const pid_t before = m_decoder.ProcessId();
        const std::string path = WriteFile(std::string(test.hook) + ".png",
                                           sandbox::kTestHookPrefix + std::string(test.hook));
        const DecodeResult result = m_decoder.DecodeFile(path, {});
        EXPECT_EQ(result.errorCode, modFreeImage::kErrConvertBitmap);
        EXPECT_EQ(result.errorDescription, test.text);
        EXPECT_EQ(result.errorFlag, modFreeImage::kFlagWarning);
        EXPECT_TRUE(result.pixels.Empty());
        const DecodeResult next = m_decoder.DecodeFile(good, {});
        EXPECT_TRUE(next.Ok()) << next.errorDescription;
        EXPECT_NE(m_decoder.ProcessId(), before);
    }
}

// Without the test variable a hook file is an ordinary file of unknown content.
TEST_F(DecoderProcessTest, HooksNeedTheTestVariable) {
    const std::string path =
        WriteFile("abort.xyz", std::string(sandbox::kTestHookPrefix) + "abort");
    const DecodeResult result = m_decoder.DecodeFile(path, {});
    EXPECT_EQ(result.errorCode, modFreeImage::kErrFormatNotSupported);
    EXPECT_EQ(result.errorDescription, "File format not supported (xyz)");
}

// What the kernel shows of the running process: no new privileges, a seccomp filter, the
// memory limit, and no descriptors beyond standard input, output, error and the channel.
TEST_F(DecoderProcessTest, ConfinementIsVisibleFromOutside) {
    const sandbox::Hello hello = m_decoder.Protections();
    const pid_t pid = m_decoder.ProcessId();
    ASSERT_GT(pid, 0);
    std::cout << "Decoder protections: " << sandbox::DescribeProtections(hello) << "\n";
    EXPECT_NE(hello.protections & sandbox::kClosedDescriptors, 0U);
    EXPECT_NE(hello.protections & sandbox::kNoNewPrivileges, 0U);
    EXPECT_NE(hello.protections & sandbox::kSeccompFilter, 0U);
    EXPECT_EQ(StatusField(pid, "NoNewPrivs"), "1");
    EXPECT_EQ(StatusField(pid, "Seccomp"), "2");
    std::set<std::string> descriptors;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        descriptors.insert(entry.path().filename().string());
    }
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3"}));
    if ((hello.protections & sandbox::kMemoryLimit) != 0) {
        std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
        const std::string text((std::istreambuf_iterator<char>(limits)), {});
        EXPECT_NE(text.find(std::to_string(testing::kTestMemoryLimit)), std::string::npos) << text;
    }
}

} // namespace
} // namespace orv
