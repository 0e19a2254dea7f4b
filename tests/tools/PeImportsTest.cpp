/*
 * Builds small PE images in memory and checks what kxquery::importedLibraries makes of them.
 * Image::bytes lays out a whole image, and the tests then overwrite single fields through put,
 * finding them with the same offset helpers the builder used. Three results are told apart: the
 * names in table order, an empty list for an image that has no import table, and nullopt for bytes
 * that are refused.
 */
#include "PeImports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// A minimal image as a linker lays it out: DOS header, PE header, one section at address
// 0x1000 holding the import descriptors and the DLL names after them.
constexpr std::size_t kPeAt = 0x80;
// The PE signature takes 4 bytes and the file header 20, so the optional header starts at 0x98.
constexpr std::size_t kOptionalAt = kPeAt + 24;
// Must stay past the headers. The larger, 64-bit layout ends at 0x98 + 240 + 40 = 0x1b0, the 40
// being the one section header.
constexpr std::size_t kRawAt = 0x200;
constexpr std::uint32_t kSectionAddress = 0x1000;

// Writes the low byte first, as PE fields are stored: 0x5a4d with width 2 becomes 4d 5a. The width
// must not exceed 4, the size of the value, and at() throws when a field would fall outside the
// image.
void put(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value,
         std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        image.at(offset + index) = static_cast<unsigned char>(value >> (8 * index));
    }
}

// Initialised by position in the tests, so the order of the three fields matters.
struct Image {
    std::uint16_t magic = 0x10b;
    std::vector<std::string> imports;
    bool closingDescriptor = true;

    // Both sizes are the fixed part plus sixteen directory entries of 8 bytes: 96 + 128 = 224 and
    // 112 + 128 = 240.
    std::size_t optionalSize() const { return magic == 0x10b ? 224 : 240; }
    std::size_t directoriesAt() const { return kOptionalAt + (magic == 0x10b ? 96 : 112); }
    std::size_t sectionAt() const { return kOptionalAt + optionalSize(); }

    std::vector<unsigned char> bytes() const {
        // The closing descriptor is twenty zero bytes. Nothing writes it: the zero-filled image
        // already holds it once its room is counted here.
        const std::size_t descriptors = imports.size() + (closingDescriptor ? 1 : 0);
        std::size_t namesSize = 0;
        for (const std::string& name : imports) {
            namesSize += name.size() + 1;
        }
        // For kProviderImports this is 4 * 20 + 46 = 126 bytes, which makes an image of 638 bytes.
        const std::size_t rawSize = 20 * descriptors + namesSize;
        std::vector<unsigned char> image(kRawAt + rawSize, 0);
        put(image, 0, 0x5a4d, 2); // "MZ"
        put(image, 0x3c, kPeAt, 4);
        put(image, kPeAt, 0x00004550, 4);
        put(image, kPeAt + 4, 0x14c, 2);
        put(image, kPeAt + 6, 1, 2);
        // The section table is found through this size, so it has to agree with sectionAt().
        put(image, kPeAt + 20, static_cast<std::uint32_t>(optionalSize()), 2);
        put(image, kOptionalAt, magic, 2);
        // The count of directory entries sits in the 4 bytes just before the first of them.
        put(image, directoriesAt() - 4, 16, 4);
        // The import directory is the second entry: its address at +8, its size at +12.
        put(image, directoriesAt() + 8, kSectionAddress, 4);
        put(image, directoriesAt() + 12, static_cast<std::uint32_t>(20 * descriptors), 4);
        put(image, sectionAt() + 8, static_cast<std::uint32_t>(rawSize), 4);
        put(image, sectionAt() + 12, kSectionAddress, 4);
        put(image, sectionAt() + 16, static_cast<std::uint32_t>(rawSize), 4);
        put(image, sectionAt() + 20, kRawAt, 4);
        // An offset within the section, used both for the address in the descriptor and for the
        // place in the file. The first of three names is at 80, so at address 0x1050 and file
        // offset 0x250.
        std::size_t nameAt = 20 * descriptors;
        for (std::size_t index = 0; index < imports.size(); ++index) {
            put(image, kRawAt + 20 * index + 12,
                static_cast<std::uint32_t>(kSectionAddress + nameAt), 4);
            std::copy(imports[index].begin(), imports[index].end(),
                      image.begin() + static_cast<std::ptrdiff_t>(kRawAt + nameAt));
            // The extra byte stays zero and ends the name.
            nameAt += imports[index].size() + 1;
        }
        return image;
    }
};

const std::vector<std::string> kProviderImports = {"HostServices.dll", "KERNEL32.dll",
                                                   "libstdc++-6.dll"};

TEST(PeImports, ReadsTheImportedDllNamesInTableOrder) {
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"a 32-bit image", Image{0x10b, kProviderImports, true}},
        {"a 64-bit image", Image{0x20b, kProviderImports, true}},
        {"an image importing nothing but its table", Image{0x10b, {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kxquery::importedLibraries(c.image.bytes()), c.image.imports);
    }
    std::vector<unsigned char> noTable = Image{0x10b, kProviderImports, true}.bytes();
    // An import directory at address 0 means there is no table, which is a valid image with an
    // empty list and not a refusal.
    put(noTable, Image{}.directoriesAt() + 8, 0, 4);
    EXPECT_EQ(kxquery::importedLibraries(noTable), std::vector<std::string>());
}

// Each case breaks one thing a file from anywhere may hold; none may be read past.
TEST(PeImports, RefusesWhatIsNoImageOrLeadsOutsideTheFile) {
    const Image good{0x10b, kProviderImports, true};
    const std::size_t directories = good.directoriesAt();
    // Offsets near the top of 32 bits are there for sums that wrap: 0xfffffff0 + 0x50 is 0x40 in
    // 32-bit arithmetic, which would look like a place inside the file. An optional header of 96
    // bytes ends exactly where the directories begin.
    const struct {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        std::size_t width;
    } cases[] = {
        {"no MZ", 0, 0x0000, 2},
        {"the PE header past the end", 0x3c, 0x10000, 4},
        {"the PE header at the last bytes", 0x3c, 0xfffffffe, 4},
        {"no PE signature", kPeAt, 0x00004551, 4},
        {"an optional header of no known kind", kOptionalAt, 0x107, 2},
        {"no import directory in the header", directories - 4, 1, 4},
        {"an optional header too short for the directory", kPeAt + 20, 96, 2},
        {"sections past the end", kPeAt + 6, 0xffff, 2},
        {"the import table in no section", directories + 8, 0x9000, 4},
        {"a name in no section", kRawAt + 12, 0x7000, 4},
        {"a section's raw data past the end", good.sectionAt() + 20, 0xfffffff0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case, so that exactly one field is broken at a time.
        std::vector<unsigned char> image = good.bytes();
        put(image, c.offset, c.value, c.width);
        EXPECT_EQ(kxquery::importedLibraries(image), std::nullopt);
    }
    EXPECT_EQ(kxquery::importedLibraries({}), std::nullopt);
    // With no closing descriptor the names follow at once, and the name field of a fourth
    // descriptor would hold the characters ".dll".
    EXPECT_EQ(kxquery::importedLibraries(Image{0x10b, kProviderImports, false}.bytes()),
              std::nullopt)
        << "descriptors running to the end of the file";
}

// Cut anywhere, the file gives the whole list or nothing: never a part, never a read past it.
TEST(PeImports, ATruncatedImageGivesTheWholeListOrNothing) {
    const std::vector<unsigned char> whole = Image{0x10b, kProviderImports, true}.bytes();
    // The last byte of the whole image is the zero that ends the last name, so even a file one
    // byte short must be refused.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(kxquery::importedLibraries(cut), std::nullopt) << size << " bytes";
    }
}

} // namespace
