#include "tools/kxquery/image/PeImports.h"

#include "tests/support/PeTestImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using kxtest::kOptionalAt;
using kxtest::kPeAt;
using kxtest::kProviderImports;
using kxtest::kRawAt;
using kxtest::putLe;
using Image = kxtest::PeImage;

TEST(PeImports, ReadsTheImportedDllNamesInTableOrder) {
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"a 32-bit image", Image(0x10b, kProviderImports, true)},
        {"a 64-bit image", Image(0x20b, kProviderImports, true)},
        {"an image importing nothing but its table", Image(0x10b, {}, true)},
        {"the table after the names", Image(0x10b, kProviderImports).withTableLast()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kxquery::importedLibraries(c.image.bytes()), c.image.imports);
    }
    std::vector<unsigned char> noTable = Image(0x10b, kProviderImports, true).bytes();
    // A directory entry takes 8 bytes and the import table is the second, so + 8 is its address.
    // Zero there means no such table, which is an answer of no names and not a refusal.
    putLe(noTable, Image{}.directoriesAt() + 8, 0, 4);
    EXPECT_EQ(kxquery::importedLibraries(noTable), std::vector<std::string>());
}

TEST(PeImports, ASignatureIsACertificateTableInsideTheFile) {
    const std::string table(16, '\x5a');
    const std::size_t tableAt = kRawAt + Image(0x10b, kProviderImports).rawSize();
    const auto withTable = [&](std::uint16_t magic, std::uint32_t offset, std::uint32_t size) {
        std::vector<unsigned char> image = Image(magic, kProviderImports).followedBy(table).bytes();
        putLe(image, Image(magic, {}).directoriesAt() + std::size_t{8} * 4, offset, 4);
        putLe(image, Image(magic, {}).directoriesAt() + std::size_t{8} * 4 + 4, size, 4);
        return image;
    };
    const auto fits = static_cast<std::uint32_t>(tableAt);
    EXPECT_EQ(kxquery::hasCertificateTable(withTable(0x10b, fits, 16)), true);
    EXPECT_EQ(kxquery::hasCertificateTable(withTable(0x20b, fits, 16)), true);
    EXPECT_EQ(kxquery::hasCertificateTable(withTable(0x10b, 0, 0)), false);
    EXPECT_EQ(kxquery::hasCertificateTable(withTable(0x10b, fits, 17)), false) << "past the end";
    EXPECT_EQ(kxquery::hasCertificateTable(std::vector<unsigned char>(64, 0)), std::nullopt);
}

// Each case breaks one thing a file from anywhere may hold; none may be read past.
TEST(PeImports, RefusesWhatIsNoImageOrLeadsOutsideTheFile) {
    const Image good{0x10b, kProviderImports, true};
    const std::size_t directories = good.directoriesAt();
    // By the PE format, kPeAt + 6 is the section count and kPeAt + 20 the optional header's size;
    // 96 ends a 32-bit header just before its directories. A directory count of 1 leaves out the
    // second, the imports. 0xfffffffe and 0xfffffff0 sit so near the top of 32 bits that adding a
    // small size wraps round to a low offset: 0xfffffffe + 4 gives 2.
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
        std::vector<unsigned char> image = good.bytes();
        putLe(image, c.offset, c.value, c.width);
        EXPECT_EQ(kxquery::importedLibraries(image), std::nullopt);
    }
    EXPECT_EQ(kxquery::importedLibraries({}), std::nullopt);
    EXPECT_EQ(kxquery::importedLibraries(Image(0x10b, kProviderImports, false).bytes()),
              std::nullopt)
        << "descriptors running to the end of the file";
}

// Cut anywhere, the file gives the whole list or nothing: never a part, never a read past it.
TEST(PeImports, ATruncatedImageGivesTheWholeListOrNothing) {
    const std::vector<unsigned char> whole = Image(0x10b, kProviderImports, true).bytes();
    // The loop stops one byte short of the whole, and even that cut must be refused, so the image
    // has to end in bytes the reader needs.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(kxquery::importedLibraries(cut), std::nullopt) << size << " bytes";
    }
}

// The edges of the file, of a name and of a section, as the fuzzer's seeds hold them too.
TEST(PeImports, ReadsToTheEdgesAndNotPastThem) {
    for (const kxtest::PeEdgeImage& edge : kxtest::edgeImages()) {
        SCOPED_TRACE(edge.name);
        EXPECT_EQ(kxquery::importedLibraries(edge.bytes), edge.imports);
    }
}

} // namespace
