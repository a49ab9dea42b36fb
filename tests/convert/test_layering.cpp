// The layering of the built programs: orvconvert runs on the window-free picture core, so its
// ELF file names neither Qt Widgets nor the picture control library among the libraries it
// needs, while the control library itself does need Qt Widgets (which also shows that the
// reader below finds the entries).

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// ORV_BIN_DIR from the environment, else the folder this build writes programs to.
std::string BinDir() {
    const char* fromEnvironment = std::getenv("ORV_BIN_DIR");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                  : ORV_BUILD_BIN_DIR;
}

template <typename T>
bool ReadAt(const std::vector<char>& file, uint64_t offset, T* value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(value, file.data() + offset, sizeof(T));
    return true;
}

// The DT_NEEDED entries of a 64-bit ELF file, read from its dynamic section and the string
// table that section names. An unreadable or malformed file fails the calling test.
std::vector<std::string> NeededLibraries(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(stream),
                                 std::istreambuf_iterator<char>()};
    Elf64_Ehdr header{};
    EXPECT_TRUE(ReadAt(file, 0, &header)) << path;
    EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << path;
    EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64) << path;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!ReadAt(file, header.e_shoff + i * header.e_shentsize, &sections[i])) {
            ADD_FAILURE() << path << ": section header " << i << " outside the file";
            return {};
        }
    }
    std::vector<std::string> needed;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNAMIC || section.sh_link >= sections.size()) {
            continue;
        }
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            if (!ReadAt(file, section.sh_offset + at, &entry) || entry.d_tag == DT_NULL) {
                break;
            }
            const uint64_t name = strings.sh_offset + entry.d_un.d_val;
            if (entry.d_tag == DT_NEEDED && name < file.size()) {
                needed.emplace_back(file.data() + name,
                                    strnlen(file.data() + name, file.size() - name));
            }
        }
    }
    return needed;
}

bool NeedsLibraryStartingWith(const std::vector<std::string>& needed, const std::string& prefix) {
    for (const std::string& library : needed) {
        if (library.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(Layering, EachBinaryNeedsOnlyTheLayersBelowIt) {
    struct Case {
        const char* file;
        const char* library;
        bool needed;
    };
    const Case cases[] = {
        {"orvconvert", "libQt6Widgets.so", false},
        {"orvconvert", "libOrvPictureBox.so", false},
        {"orvconvert", "libQt6Gui.so", true},
        {"libOrvPictureBox.so", "libQt6Widgets.so", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.library);
        const std::vector<std::string> needed = NeededLibraries(BinDir() + "/" + c.file);
        ASSERT_FALSE(needed.empty());
        EXPECT_EQ(NeedsLibraryStartingWith(needed, c.library), c.needed);
    }
}

} // namespace
