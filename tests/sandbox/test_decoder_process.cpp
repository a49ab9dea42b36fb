// The decoder process: the same results as decoding in-process, pixels handed over in shared
// memory, one process reused and replaced when it dies, crashes, hangs and runaway allocations
// contained, and the confinement visible from outside.

#include "DecoderTestSupport.h"
#include "picturebox/format/PictureDecoder.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/Confinement.h"
#include "picturebox/sandbox/SharedPixels.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <FreeImage.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <tiffio.h>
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
    EXPECT_EQ(contained.error.code, inProcess.error.code);
    EXPECT_EQ(WithoutReason(contained.error.description),
              WithoutReason(inProcess.error.description));
    EXPECT_EQ(contained.errorFlag, inProcess.errorFlag);
    EXPECT_EQ(contained.format, inProcess.format);
    EXPECT_EQ(contained.sourceBitsPerPixel, inProcess.sourceBitsPerPixel);
    EXPECT_EQ(contained.sourceImageType, inProcess.sourceImageType);
    EXPECT_EQ(contained.fullWidth, inProcess.fullWidth);
    EXPECT_EQ(contained.fullHeight, inProcess.fullHeight);
    EXPECT_EQ(contained.scaleDenominator, inProcess.scaleDenominator);
    ASSERT_EQ(contained.pixels.Width(), inProcess.pixels.Width());
    ASSERT_EQ(contained.pixels.Height(), inProcess.pixels.Height());
    if (inProcess.pixels.ByteCount() > 0) {
        EXPECT_EQ(std::memcmp(contained.pixels.Data(), inProcess.pixels.Data(),
                              inProcess.pixels.ByteCount()),
                  0);
    }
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

    // What this process writes to standard error while call runs (the decoder's output, which
    // the viewer's side passes on, included).
    std::string CaptureStandardError(const std::function<void()>& call) {
        const std::string captured = m_folder.File("stderr.txt");
        const int capture = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int saved = dup(STDERR_FILENO);
        if (capture < 0 || saved < 0 || dup2(capture, STDERR_FILENO) != STDERR_FILENO) {
            ADD_FAILURE() << "standard error cannot be captured";
            return {};
        }
        call();
        dup2(saved, STDERR_FILENO);
        close(saved);
        close(capture);
        std::ifstream in(captured, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    fixtures::TempFolder m_folder;
    modFreeImage::Session m_session;
    sandbox::DecoderProcess m_decoder{testing::DecoderProgram(), testing::TestLimits()};
};

// Every writable format, whole, truncated and with flipped bytes: what the process gives back
// is exactly what decoding in-process gives, and each picture has a process of its own.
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
            const pid_t before = m_decoder.ProcessId();
            ExpectSameResult(modFreeImage::DecodeFile(file, options),
                             m_decoder.DecodeFile(file, options),
                             std::string(format.name) + " " + variant);
            EXPECT_NE(m_decoder.ProcessId(), before);
            EXPECT_GT(m_decoder.ProcessId(), 0);
        }
    }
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
        {"a link to itself", m_folder.File("loop.png")},
        {"unknown content", WriteFile("a.xyz", "not a picture")},
        {"unknown content, mapped extension", WriteFile("b.PCX", "not a picture")},
    };
    ASSERT_EQ(symlink(m_folder.File("loop.png").c_str(), m_folder.File("loop.png").c_str()), 0);
    for (const auto& test : cases) {
        ExpectSameResult(modFreeImage::DecodeFile(test.path, {}),
                         m_decoder.DecodeFile(test.path, {}), test.what);
    }
}

// What cannot be a picture file says so, with the control's code 170.
TEST_F(DecoderProcessTest, FilesThatAreNoPicturesSayWhy) {
    const std::string pipe = m_folder.File("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = m_folder.File("folder.png");
    std::filesystem::create_directory(folder);
    const std::string loop = m_folder.File("loop.png");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {m_folder.File("missing.png"), "File does not exist"},
        {m_folder.File("missing.xyz"), "File does not exist"},
        {folder, "Not a regular file"},
        {pipe, "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {WriteFile("empty.gif", ""), "The file is empty"},
        {loop, "Symbolic link loop"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        const DecodeResult result = m_decoder.DecodeFile(test.path, {});
        EXPECT_EQ(result.error.code, modFreeImage::kErrConvertBitmap);
        EXPECT_EQ(result.error.description, test.text);
        EXPECT_EQ(result.errorFlag, modFreeImage::kFlagWarning);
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
        {"photo.jpg", {"convert", source}},
        {"photo.tif", {"convert", source, "-compress", "lzw"}},
        {"cmyk.tif", {"convert", source, "-colorspace", "CMYK", "-compress", "zip"}},
        {"tiled.tif", {"convert", source, "-define", "tiff:tile-geometry=64x64"}},
    };
    for (const auto& c : cases) {
        const std::string file = m_folder.File(c.file);
        std::vector<std::string> command = c.encode;
        command.push_back(file);
        ASSERT_TRUE(RunTool(command)) << c.file;
        const DecodeResult contained = m_decoder.DecodeFile(file, {});
        ASSERT_TRUE(contained.Ok()) << c.file << ": " << contained.error.description;
        EXPECT_EQ(contained.pixels.Width(), 640);
        ExpectSameResult(modFreeImage::DecodeFile(file, {}), contained, c.file);
    }
}

// A camera raw file of the smallest kind: an uncompressed 16-bit DNG of a 2 x 2 Bayer pattern
// (red, green / green, blue) with an identity colour matrix, its samples a smooth ramp.
bool WriteMinimalDng(const std::string& path, uint32_t width, uint32_t height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        return false;
    }
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    const uint8_t version[4] = {1, 4, 0, 0};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Orv");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test");
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Orv Test");
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, identity);
    std::vector<uint16_t> row(width);
    bool written = true;
    for (uint32_t y = 0; y < height && written; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            row[x] = static_cast<uint16_t>(2000 + x * 500 + y * 300);
        }
        written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    TIFFClose(tiff);
    return written;
}

// LibRaw (through FreeImage) demosaics in libgomp's threads: a camera raw file opens in the
// decoder process as in this one, and libgomp reports no failure to start its threads. The
// decode here shows that this file's path does start them (the pool stays once started; with
// one processor libgomp starts none).
TEST_F(DecoderProcessTest, CameraRawStartsItsThreadsConfined) {
    const std::string file = m_folder.File("camera.dng");
    ASSERT_TRUE(WriteMinimalDng(file, 64, 48));
    const int threadsBefore = std::stoi(StatusField(getpid(), "Threads"));
    const DecodeResult inProcess = modFreeImage::DecodeFile(file, {});
    ASSERT_TRUE(inProcess.Ok()) << inProcess.error.description;
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(std::stoi(StatusField(getpid(), "Threads")), threadsBefore);
    }
    DecodeResult contained;
    const std::string output =
        CaptureStandardError([&] { contained = m_decoder.DecodeFile(file, {}); });
    ASSERT_TRUE(contained.Ok()) << contained.error.description;
    EXPECT_EQ(output.find("libgomp"), std::string::npos) << output;
    EXPECT_EQ(contained.pixels.Width(), 64);
    EXPECT_EQ(contained.pixels.Height(), 48);
    ExpectSameResult(inProcess, contained, "camera.dng");
}

// The view's needed size goes along with the request, and the scale and full size come back.
TEST_F(DecoderProcessTest, ScaledJpegDecode) {
    const std::string file = m_folder.File("photo.jpg");
    ASSERT_TRUE(fixtures::RunTool({"convert", "-size", "640x360", "gradient:red-blue", file}));
    DecodeOptions options;
    options.neededWidth = 160;
    options.neededHeight = 160;
    const DecodeResult contained = m_decoder.DecodeFile(file, options);
    ASSERT_TRUE(contained.Ok()) << contained.error.description;
    EXPECT_EQ(contained.scaleDenominator, 4);
    EXPECT_EQ(contained.pixels.Width(), 160);
    EXPECT_EQ(contained.fullWidth, 640);
    EXPECT_EQ(contained.fullHeight, 360);
    ExpectSameResult(modFreeImage::DecodeFile(file, options), contained, "scaled");
}

TEST_F(DecoderProcessTest, PixelsArriveInSharedMemoryWithoutACopy) {
    const std::string path = WriteFixture("png24");
    ASSERT_FALSE(path.empty());
    const DecodeResult result = m_decoder.DecodeFile(path, {});
    ASSERT_TRUE(result.Ok()) << result.error.description;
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
        ASSERT_TRUE(result.Ok()) << result.error.description;
        first = result.pixels.Data();
    }
    const DecodeResult again = m_decoder.DecodeFile(path, {});
    ASSERT_TRUE(again.Ok()) << again.error.description;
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

// Whether this process still maps the page at address.
bool IsMapped(const uint8_t* address) {
    unsigned char resident = 0;
    return mincore(const_cast<uint8_t*>(address), 1, &resident) == 0;
}

// The decoder's side copies an answer into the memory file the viewer offered when the picture
// fits it, and into a new sealed file otherwise; its own memory goes with the picture.
TEST(SharedPixels, AnswersAreCopiedIntoTheOfferedFileWhenTheyFit) {
    const format::PixelMemorySource& memory = sandbox::kSharedPixelMemory;
    constexpr int32_t kWidth = 640;
    constexpr int32_t kHeight = 480;
    constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;
    // Answers a picture of the given bytes, filled with value; the viewer's descriptor of the
    // answer, and whether it went into the offered file.
    const auto answer = [&](size_t bytes, uint8_t value, bool& offered) {
        size_t capacity = 0;
        uint8_t* block = memory.allocate(bytes, capacity);
        EXPECT_GE(capacity, bytes);
        std::memset(block, value, bytes);
        offered = false;
        const int fd = sandbox::SealedFdOfSharedBlock(block, bytes, offered);
        EXPECT_GE(fd, 0);
        const int viewerFd = dup(fd);
        memory.free(block, capacity);
        EXPECT_FALSE(IsMapped(block));
        return viewerFd;
    };
    const auto inode = [](int fd) {
        struct stat info {};
        fstat(fd, &info);
        return info.st_ino;
    };
    bool offered = true;
    const int first = answer(kBytes, 0x11, offered);
    EXPECT_FALSE(offered);
    sandbox::OfferBlock(dup(first));
    const int second = answer(kBytes * 3 / 4, 0x22, offered);
    EXPECT_TRUE(offered);
    EXPECT_EQ(inode(second), inode(first));
    close(second);
    // Over twice as large as the picture: a file of its own.
    sandbox::OfferBlock(dup(first));
    const int third = answer(kBytes / 4, 0x33, offered);
    EXPECT_FALSE(offered);
    EXPECT_NE(inode(third), inode(first));
    sandbox::WithdrawOffer();

    const format::PixelBuffer copied = sandbox::MapSharedPixels(first, kWidth, kHeight * 3 / 4);
    ASSERT_FALSE(copied.Empty());
    EXPECT_EQ(copied.Data()[0], 0x22);
    EXPECT_EQ(copied.Data()[copied.ByteCount() - 1], 0x22);
    const format::PixelBuffer own = sandbox::MapSharedPixels(third, kWidth, kHeight / 4);
    ASSERT_FALSE(own.Empty());
    EXPECT_EQ(own.Data()[own.ByteCount() - 1], 0x33);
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
    EXPECT_TRUE(again.Ok()) << again.error.description;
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
        EXPECT_EQ(result.error.code, modFreeImage::kErrConvertBitmap);
        EXPECT_EQ(result.error.description, test.text);
        EXPECT_EQ(result.errorFlag, modFreeImage::kFlagWarning);
        EXPECT_TRUE(result.pixels.Empty());
        const DecodeResult next = m_decoder.DecodeFile(good, {});
        EXPECT_TRUE(next.Ok()) << next.error.description;
        EXPECT_NE(m_decoder.ProcessId(), before);
    }
}

// Another thread ends a hanging decode at once, without waiting for the time limit (here three
// times the wait below); the process after it decodes as usual.
TEST_F(DecoderProcessTest, CancelFromAnotherThreadEndsAHangingDecode) {
    setenv(sandbox::kTestHooksVariable, "1", 1);
    sandbox::DecoderProcess decoder(testing::DecoderProgram(), {60'000, testing::kTestMemoryLimit});
    const std::string hanging =
        WriteFile("loop.png", std::string(sandbox::kTestHookPrefix) + "loop");
    std::atomic<bool> abandoned{false};
    std::promise<DecodeResult> finished;
    std::thread worker([&] { finished.set_value(decoder.DecodeFile(hanging, {}, &abandoned)); });
    abandoned = true;
    decoder.Cancel();
    std::future<DecodeResult> result = finished.get_future();
    const bool ended = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(result.get().Ok());
    const DecodeResult next = decoder.DecodeFile(WriteFixture("png24"), {});
    EXPECT_TRUE(next.Ok()) << next.error.description;
}

// Without the test variable a hook file is an ordinary file of unknown content.
TEST_F(DecoderProcessTest, HooksNeedTheTestVariable) {
    const std::string path =
        WriteFile("abort.xyz", std::string(sandbox::kTestHookPrefix) + "abort");
    const DecodeResult result = m_decoder.DecodeFile(path, {});
    EXPECT_EQ(result.error.code, modFreeImage::kErrFormatNotSupported);
    EXPECT_EQ(result.error.description, "File format not supported (xyz)");
}

// A picture that leaves the codec's state spoilt (here a flag that aborts every later decode of
// the same process) does not reach the next picture: that one has a fresh process.
TEST_F(DecoderProcessTest, NoStateSurvivesFromOnePictureToTheNext) {
    setenv(sandbox::kTestHooksVariable, "1", 1);
    const std::string good = WriteFixture("png24");
    const std::string poison =
        WriteFile("poison.xyz", std::string(sandbox::kTestHookPrefix) + "poison");
    EXPECT_EQ(m_decoder.DecodeFile(poison, {}).error.code, modFreeImage::kErrFormatNotSupported);
    const DecodeResult next = m_decoder.DecodeFile(good, {});
    EXPECT_TRUE(next.Ok()) << next.error.description;
}

// The process's standard error reaches the viewer's only up to a cap, and its environment holds
// only what it needs.
TEST_F(DecoderProcessTest, OutputIsCappedAndEnvironmentIsEmpty) {
    setenv(sandbox::kTestHooksVariable, "1", 1);
    setenv("ORV_PRIVATE_TEST_VARIABLE", "secret", 1);
    const std::string loud =
        WriteFile("loud.xyz", std::string(sandbox::kTestHookPrefix) + "output");
    DecodeResult result;
    const std::string output =
        CaptureStandardError([&] { result = m_decoder.DecodeFile(loud, {}); });
    unsetenv("ORV_PRIVATE_TEST_VARIABLE");
    EXPECT_EQ(result.error.code, modFreeImage::kErrFormatNotSupported);
    EXPECT_GT(output.size(), 0U);
    EXPECT_LE(output.size(), sandbox::kDecoderOutputCap);

    // The process kept ready, once it has started (its environment is in place).
    ASSERT_EQ(m_decoder.Protections().magic, sandbox::kHelloMagic);
    const pid_t pid = m_decoder.ProcessId();
    ASSERT_GT(pid, 0);
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::vector<std::string> variables;
    for (std::string variable; std::getline(environ, variable, '\0');) {
        variables.push_back(variable);
    }
    EXPECT_EQ(variables, std::vector<std::string>{std::string(sandbox::kTestHooksVariable) + "=1"});
}

// Valid pictures give no report of the sanitizers' runtime in the decoder of a sanitizer build
// (where its memory checks once failed under the system-call filter); elsewhere there is none.
TEST_F(DecoderProcessTest, ValidPicturesLeaveNoSanitizerReports) {
    for (const auto& format : fixtures::WritableFormats()) {
        const std::string path = fixtures::WriteFixture(format, m_folder.Path());
        const std::string output = CaptureStandardError([&] { m_decoder.DecodeFile(path, {}); });
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << format.name << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << format.name << output;
    }
}

// The memory limit follows the pixel limit, and memory files count against it too.
TEST_F(DecoderProcessTest, MemoryLimitFollowsThePixelLimit) {
    setenv(sandbox::kTestHooksVariable, "1", 1);
    sandbox::DecoderProcess decoder{testing::DecoderProgram(), {testing::kTestTimeLimitMs, 0}};
    DecodeOptions options;
    options.maxPixels = 20'000'000;
    const std::string share =
        WriteFile("share.xyz", std::string(sandbox::kTestHookPrefix) + "share");
    EXPECT_EQ(decoder.DecodeFile(share, options).error.code, modFreeImage::kErrFormatNotSupported);
    const sandbox::Hello hello = decoder.Protections();
    if ((hello.protections & sandbox::kMemoryLimit) != 0) {
        EXPECT_EQ(hello.memoryLimit, sandbox::kDecoderBaseMemory + 20'000'000 * 12);
    }
    EXPECT_EQ(sandbox::MemoryLimitForPixels(20'000'000), sandbox::kDecoderBaseMemory + 240'000'000);
    EXPECT_EQ(sandbox::MemoryLimitForPixels(0), sandbox::MemoryLimitForPixels(INT64_MAX / 16));

    // A picture just under the pixel limit still decodes within it.
    const std::string large = m_folder.File("large.png");
    {
        FIBITMAP* dib = FreeImage_Allocate(5000, 3900, 1);
        ASSERT_NE(dib, nullptr);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, large.c_str(), 0));
        FreeImage_Unload(dib);
    }
    const DecodeResult result = decoder.DecodeFile(large, options);
    ASSERT_TRUE(result.Ok()) << result.error.description;
    EXPECT_EQ(result.pixels.Width(), 5000);
    EXPECT_EQ(result.pixels.Height(), 3900);
}

TEST(DecoderLimits, TimeGrowsWithThePixelCount) {
    const sandbox::DecoderLimits limits{30'000, 0, 100};
    const struct {
        uint64_t pixels;
        int64_t ms;
    } cases[] = {{0, 30'000}, {999'999, 30'000}, {1'000'000, 30'100}, {484'000'000, 78'400}};
    for (const auto& test : cases) {
        EXPECT_EQ(sandbox::TimeLimitForPixels(limits, test.pixels), test.ms) << test.pixels;
    }
}

// Tiny files whose headers claim billions of pixels, in formats whose loader cannot read the
// size alone: refused from the header, before any pixel is allocated.
TEST_F(DecoderProcessTest, HugeSizesAreRefusedFromTheHeader) {
    using namespace std::string_literals;
    const auto be16 = [](uint32_t v) { return std::string{char(v >> 8), char(v)}; };
    const auto be32 = [&](uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); };
    const auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    const std::string zeros(512, '\0');
    const std::string bmhd =
        be16(60000) + be16(60000) + zeros.substr(0, 4) + "\x18"s + zeros.substr(0, 11);
    const std::string iffBody = "ILBMBMHD"s + be32(20) + bmhd + "BODY"s + be32(0);
    const std::string ihdr = be32(60000) + be32(60000) + be16(3) + "\x07\x07\0\0"s;
    std::string dds =
        "DDS "s + le32(124) + le32(0x1007) + le32(60000) + le32(60000) + zeros.substr(0, 56);
    for (const uint32_t v : {32, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x1000, 0, 0, 0, 0}) {
        dds += le32(v);
    }
    const struct {
        const char* name;
        std::string content;
        const char* size;
        int32_t forceType = -1;
    } cases[] = {
        {"a.iff", "FORM"s + be32(static_cast<uint32_t>(iffBody.size())) + iffBody, "60000 x 60000"},
        {"a.sgi",
         be16(474) + "\0\x01"s + be16(3) + be16(60000) + be16(60000) + be16(3) + zeros.substr(12),
         "60000 x 60000"},
        {"a.dds", dds, "60000 x 60000"},
        {"a.xbm", "#define a_width 60000\n#define a_height 60000\nstatic char a_bits[] = {0};\n",
         "60000 x 60000"},
        {"a.wbmp", "\0\0\x83\xD4\x60\x83\xD4\x60"s, "60000 x 60000"},
        {"a.mng",
         "\x8AMNG\r\n\x1A\n"s + be32(28) + "MHDR"s + be32(60000) + be32(60000) +
             zeros.substr(0, 20) + be32(0) + be32(0) + "MEND"s + be32(0),
         "60000 x 60000"},
        {"a.j2k",
         "\xFF\x4F\xFF\x51"s + be16(41) + be16(0) + be32(60000) + be32(60000) + zeros.substr(0, 40),
         "60000 x 60000"},
        {"a.jp2",
         be32(12) + "jP  \r\n\x87\n"s + be32(20) + "ftypjp2 "s + be32(0) + "jp2 "s +
             be32(8 + 8 + 14) + "jp2h"s + be32(8 + 14) + "ihdr"s + ihdr,
         "60000 x 60000"},
        {"a.gif",
         "GIF89a"s + le16(65535) + le16(65535) + zeros.substr(0, 3) + "\x2C"s + le32(0) +
             le16(65535) + le16(65535) + "\0\x02\0\x3B"s,
         "65535 x 65535"},
        // PICT has no signature: the control reaches it only as a forced type.
        {"a.pct",
         zeros + be16(0) + be16(0) + be16(0) + be16(30000) + be16(30000) + zeros.substr(0, 64),
         "30000 x 30000", FIF_PICT},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DecodeOptions options;
        options.forceType = test.forceType;
        const DecodeResult result =
            m_decoder.DecodeFile(WriteFile(test.name, test.content), options);
        EXPECT_EQ(result.error.code, modFreeImage::kErrConvertBitmap);
        EXPECT_EQ(result.error.description, "Picture too large (" + std::string(test.size) +
                                                " pixels; the limit is 500000000 pixels)");
    }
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
