#include "PeImports.h"

#include "common/LittleEndian.h"

#include <cstddef>
#include <cstdint>

namespace kxquery {
namespace {

// Where the fields sit, from the PE/COFF format: the DOS header's pointer to the PE header,
// the COFF header after the signature, the optional header of 32- and 64-bit images, one
// section header, one import descriptor.
constexpr std::size_t kPeHeaderPointer = 0x3c;
constexpr std::size_t kSectionCountAt = 4 + 2;
constexpr std::size_t kOptionalSizeAt = 4 + 16;
constexpr std::size_t kCharacteristicsAt = 4 + 18;
constexpr std::size_t kOptionalHeaderAt = 4 + 20;
constexpr std::uint16_t kImageFileDll = 0x2000; // IMAGE_FILE_DLL, among the characteristics
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kImportDirectory = 1;
constexpr std::size_t kCertificateDirectory = 4;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDescriptorSize = 20;
constexpr std::size_t kDescriptorNameAt = 12;

// More than any real image has: a table without its closing descriptor ends here.
constexpr std::size_t kMaxImports = 1024;
constexpr std::size_t kMaxNameLength = 260;

// In both layouts the directory count sits 4 bytes before the directories, which begin 16 bytes
// later in a 64-bit image.
struct OptionalLayout {
    std::uint16_t magic;
    std::size_t directoryCountAt; // NumberOfRvaAndSizes
    std::size_t directoriesAt;
};

constexpr OptionalLayout kOptionalLayouts[] = {{kPe32Magic, 92, 96}, {kPe32PlusMagic, 108, 112}};

// address is the section's place in the loaded image, relative to its base; the raw fields give
// its place in the file.
struct Section {
    std::uint32_t address;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

// Little-endian reads that fail, instead of reading past the end, where the bytes run out.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> read16(std::uint64_t offset) const {
        const unsigned char* at = bytesAt(offset, 2);
        return at != nullptr ? std::optional<std::uint32_t>(kx::readLe16(at)) : std::nullopt;
    }

    std::optional<std::uint32_t> read32(std::uint64_t offset) const {
        const unsigned char* at = bytesAt(offset, 4);
        return at != nullptr ? std::optional<std::uint32_t>(kx::readLe32(at)) : std::nullopt;
    }

    // A NUL-terminated name of at most kMaxNameLength characters.
    std::optional<std::string> name(std::uint64_t offset) const {
        std::string text;
        // The <= allows one more pass after 260 characters to find the NUL; a 261st character
        // gives nullopt, as does the end of the file.
        for (; offset < bytes_.size() && text.size() <= kMaxNameLength; ++offset) {
            const unsigned char byte = bytes_[static_cast<std::size_t>(offset)];
            if (byte == 0) {
                return text;
            }
            text.push_back(static_cast<char>(byte));
        }
        return std::nullopt;
    }

private:
    // The width bytes at offset, or null where the file holds fewer.
    const unsigned char* bytesAt(std::uint64_t offset, std::size_t width) const {
        // The first test keeps the subtraction from wrapping, and offset + width is never formed,
        // so a huge offset cannot overflow.
        return offset > bytes_.size() || bytes_.size() - offset < width
                   ? nullptr
                   : bytes_.data() + static_cast<std::size_t>(offset);
    }

    // Only a reference, so the image must outlive the Reader.
    const std::vector<unsigned char>& bytes_;
};

// The file offset of an address in the image, where a section's raw data holds it.
std::optional<std::uint64_t> fileOffset(const std::vector<Section>& sections,
                                        std::uint32_t address) {
    for (const Section& section : sections) {
        // For a section at 0x2000 with raw size 0x400 and raw offset 0x600, address 0x2010 gives
        // 0x610, while 0x2400 is just outside.
        if (address >= section.address && address - section.address < section.rawSize) {
            return std::uint64_t{section.rawOffset} + (address - section.address);
        }
    }
    return std::nullopt;
}

const OptionalLayout* layoutFor(std::uint32_t magic) {
    for (const OptionalLayout& layout : kOptionalLayouts) {
        if (layout.magic == magic) {
            return &layout;
        }
    }
    return nullptr;
}

std::optional<std::vector<Section>> readSections(const Reader& file, std::uint64_t at,
                                                 std::uint32_t count) {
    std::vector<Section> sections;
    for (std::uint32_t index = 0; index < count; ++index, at += kSectionHeaderSize) {
        const auto address = file.read32(at + 12);
        const auto rawSize = file.read32(at + 16);
        const auto rawOffset = file.read32(at + 20);
        // One header that runs past the end voids the whole table, as a shortened one could leave
        // addresses unmapped.
        if (!address || !rawSize || !rawOffset) {
            return std::nullopt;
        }
        sections.push_back({*address, *rawSize, *rawOffset});
    }
    return sections;
}

// Where the PE header lies: nullopt without "MZ", or without "PE\0\0" where the DOS header
// points.
std::optional<std::uint32_t> peHeaderOf(const Reader& file) {
    const auto peHeader = file.read32(kPeHeaderPointer);
    // The signatures are compared as little-endian numbers, so 'M' (0x4d), 'Z' (0x5a) reads as
    // 0x5a4d. A failed read compares unequal too.
    if (file.read16(0) != 0x5a4du || !peHeader || file.read32(*peHeader) != 0x00004550u) {
        return std::nullopt;
    }
    return peHeader;
}

const OptionalLayout* optionalLayoutOf(const Reader& file, std::uint32_t peHeader) {
    const auto magic = file.read16(std::uint64_t{peHeader} + kOptionalHeaderAt);
    return magic ? layoutFor(*magic) : nullptr;
}

} // namespace

ImageKind imageKind(const std::vector<unsigned char>& image) {
    const Reader file(image);
    const auto peHeader = peHeaderOf(file);
    const OptionalLayout* layout = peHeader ? optionalLayoutOf(file, *peHeader) : nullptr;
    if (layout == nullptr) {
        return ImageKind::NotPe;
    }
    const auto characteristics = file.read16(std::uint64_t{*peHeader} + kCharacteristicsAt);
    if (!characteristics || (*characteristics & kImageFileDll) == 0) {
        return ImageKind::Program;
    }
    return layout->magic == kPe32Magic ? ImageKind::Pe32 : ImageKind::Pe32Plus;
}

std::optional<bool> hasCertificateTable(const std::vector<unsigned char>& image) {
    const Reader file(image);
    const auto peHeader = peHeaderOf(file);
    const OptionalLayout* layout = peHeader ? optionalLayoutOf(file, *peHeader) : nullptr;
    if (layout == nullptr) {
        return std::nullopt;
    }
    const std::uint64_t optional = std::uint64_t{*peHeader} + kOptionalHeaderAt;
    const auto directoryCount = file.read32(optional + layout->directoryCountAt);
    if (!directoryCount || *directoryCount <= kCertificateDirectory) {
        return false;
    }
    // Unlike every other directory, this one gives a file offset, not an address.
    const std::uint64_t entry = optional + layout->directoriesAt + 8 * kCertificateDirectory;
    const auto offset = file.read32(entry);
    const auto size = file.read32(entry + 4);
    return offset && size && *size > 0 && *offset > 0 &&
           std::uint64_t{*offset} + *size <= image.size();
}

std::optional<std::vector<std::string>> importedLibraries(const std::vector<unsigned char>& image) {
    const Reader file(image);
    const auto peHeader = peHeaderOf(file);
    if (!peHeader) {
        return std::nullopt;
    }
    const auto sectionCount = file.read16(*peHeader + kSectionCountAt);
    const auto optionalSize = file.read16(*peHeader + kOptionalSizeAt);
    const std::uint64_t optional = std::uint64_t{*peHeader} + kOptionalHeaderAt;
    const OptionalLayout* layout = optionalLayoutOf(file, *peHeader);
    if (!sectionCount || !optionalSize || layout == nullptr) {
        return std::nullopt;
    }
    const auto directoryCount = file.read32(optional + layout->directoryCountAt);
    // The optional header must reach past the import entry: 96 + 8 * 2 = 112 bytes for a 32-bit
    // image, 128 for a 64-bit one.
    if (!directoryCount || *directoryCount <= kImportDirectory ||
        *optionalSize < layout->directoriesAt + 8 * (kImportDirectory + 1)) {
        return std::nullopt;
    }
    const auto importTable = file.read32(optional + layout->directoriesAt + 8 * kImportDirectory);
    // The section table follows the optional header at its stated size, not at a fixed offset.
    const auto sections = readSections(file, optional + *optionalSize, *sectionCount);
    if (!importTable || !sections) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    if (*importTable == 0) {
        return names;
    }
    // The address is mapped once; after that the loop steps through the file itself, 20 bytes for
    // each descriptor.
    auto descriptor = fileOffset(*sections, *importTable);
    for (; descriptor && names.size() < kMaxImports; *descriptor += kDescriptorSize) {
        const auto nameAddress = file.read32(*descriptor + kDescriptorNameAt);
        if (!nameAddress) {
            return std::nullopt;
        }
        if (*nameAddress == 0) {
            return names; // the closing descriptor
        }
        const auto nameAt = fileOffset(*sections, *nameAddress);
        const auto name = nameAt ? file.name(*nameAt) : std::nullopt;
        if (!name) {
            return std::nullopt;
        }
        names.push_back(*name);
    }
    // Reached when no section's raw data holds the table, or after kMaxImports names without a
    // closing descriptor; a partial list is not returned.
    return std::nullopt;
}

} // namespace kxquery
