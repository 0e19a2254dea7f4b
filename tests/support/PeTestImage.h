#pragma once

// Minimal Windows images for the PE reader's tests and its fuzzer's seeds, laid out as a linker
// lays them out: DOS header, PE header, one section at address 0x1000 holding the import
// descriptors and the DLL names, and optionally bytes after the section's raw data (as a
// signature's certificate table stands there). edgeImages() are the images at the edges of the
// file and of the names, with what the reader must make of each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

inline constexpr std::size_t kPeAt = 0x80;
inline constexpr std::size_t kCharacteristicsAt = kPeAt + 22;
inline constexpr std::size_t kOptionalAt = kPeAt + 24;
inline constexpr std::uint16_t kDllCharacteristics = 0x2102; // a 32-bit executable DLL
inline constexpr std::size_t kRawAt = 0x200;
inline constexpr std::uint32_t kSectionAddress = 0x1000;
inline constexpr std::size_t kDescriptorSize = 20;
// Of a descriptor's fields the reader takes only the name's address, 12 bytes in; the address
// of the import addresses after it is never read.
inline constexpr std::size_t kUnreadDescriptorTail = 4;

inline void putLe(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value,
                  std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        image.at(offset + index) = static_cast<unsigned char>(value >> (8 * index));
    }
}

struct PeImage {
    std::uint16_t magic = 0x10b;
    std::vector<std::string> imports;
    bool closingDescriptor = true;
    bool tableLast = false; // the names first in the section, the descriptors after them
    std::string after;      // bytes in the file after the section's raw data

    PeImage() = default;
    PeImage(std::uint16_t magic_, std::vector<std::string> imports_, bool closing = true)
        : magic(magic_), imports(std::move(imports_)), closingDescriptor(closing) {}
    PeImage& withTableLast() {
        tableLast = true;
        return *this;
    }
    PeImage& followedBy(std::string bytes) {
        after = std::move(bytes);
        return *this;
    }

    std::size_t optionalSize() const { return magic == 0x10b ? 224 : 240; }
    std::size_t directoriesAt() const { return kOptionalAt + (magic == 0x10b ? 96 : 112); }
    std::size_t sectionAt() const { return kOptionalAt + optionalSize(); }
    std::size_t tableSize() const {
        return kDescriptorSize * (imports.size() + (closingDescriptor ? 1 : 0));
    }
    std::size_t namesSize() const {
        std::size_t size = 0;
        for (const std::string& name : imports) {
            size += name.size() + 1;
        }
        return size;
    }
    std::size_t rawSize() const { return tableSize() + namesSize(); }
    // The address just past the section's raw data.
    std::uint32_t rawEnd() const { return kSectionAddress + static_cast<std::uint32_t>(rawSize()); }

    std::vector<unsigned char> bytes() const {
        const std::size_t tableAt = tableLast ? namesSize() : 0;
        std::vector<unsigned char> image(kRawAt + rawSize(), 0);
        putLe(image, 0, 0x5a4d, 2); // "MZ"
        putLe(image, 0x3c, kPeAt, 4);
        putLe(image, kPeAt, 0x00004550, 4);
        putLe(image, kPeAt + 4, 0x14c, 2);
        putLe(image, kPeAt + 6, 1, 2);
        putLe(image, kPeAt + 20, static_cast<std::uint32_t>(optionalSize()), 2);
        putLe(image, kCharacteristicsAt, kDllCharacteristics, 2);
        putLe(image, kOptionalAt, magic, 2);
        putLe(image, directoriesAt() - 4, 16, 4);
        putLe(image, directoriesAt() + 8, kSectionAddress + static_cast<std::uint32_t>(tableAt), 4);
        putLe(image, directoriesAt() + 12, static_cast<std::uint32_t>(tableSize()), 4);
        putLe(image, sectionAt() + 8, static_cast<std::uint32_t>(rawSize()), 4);
        putLe(image, sectionAt() + 12, kSectionAddress, 4);
        putLe(image, sectionAt() + 16, static_cast<std::uint32_t>(rawSize()), 4);
        putLe(image, sectionAt() + 20, kRawAt, 4);
        std::size_t nameAt = tableLast ? 0 : tableSize();
        for (std::size_t index = 0; index < imports.size(); ++index) {
            putLe(image, kRawAt + tableAt + kDescriptorSize * index + 12,
                  static_cast<std::uint32_t>(kSectionAddress + nameAt), 4);
            std::copy(imports[index].begin(), imports[index].end(),
                      image.begin() + static_cast<std::ptrdiff_t>(kRawAt + nameAt));
            nameAt += imports[index].size() + 1;
        }
        image.insert(image.end(), after.begin(), after.end());
        return image;
    }
};

inline const std::vector<std::string> kProviderImports = {"HostServices.dll", "KERNEL32.dll",
                                                          "libstdc++-6.dll"};

struct PeEdgeImage {
    const char* name;
    std::vector<unsigned char> bytes;
    std::optional<std::vector<std::string>> imports; // what the reader must give
};

// A name of that many characters, ending in ".dll".
inline std::string dllNameOf(std::size_t length) {
    return std::string(length - 4, 'n') + ".dll";
}

inline std::vector<PeEdgeImage> edgeImages() {
    const std::vector<unsigned char> whole =
        PeImage(0x10b, kProviderImports).withTableLast().bytes();
    const auto cut = [&whole](std::size_t size) {
        return std::vector<unsigned char>(whole.begin(),
                                          whole.begin() + static_cast<std::ptrdiff_t>(size));
    };
    const std::size_t lastRead = whole.size() - kUnreadDescriptorTail;

    // A name that the bytes after the section would give, were they read as the section's.
    const PeImage followed =
        PeImage(0x10b, kProviderImports)
            .followedBy(std::string("Overlay.dll\0", 12) + std::string(20, '\0'));
    std::vector<unsigned char> nameAtRawEnd = followed.bytes();
    putLe(nameAtRawEnd, kRawAt + 12, followed.rawEnd(), 4);
    std::vector<unsigned char> tableAtRawEnd = followed.bytes();
    putLe(tableAtRawEnd, followed.directoriesAt() + 8, followed.rawEnd(), 4);

    return {
        {"the last field read ends at the file's last byte", cut(lastRead), kProviderImports},
        {"the last field read one byte past the file's end", cut(lastRead - 1), std::nullopt},
        {"a name of 260 characters", PeImage(0x10b, {"KERNEL32.dll", dllNameOf(260)}).bytes(),
         std::vector<std::string>{"KERNEL32.dll", dllNameOf(260)}},
        {"a name of 261 characters", PeImage(0x10b, {"KERNEL32.dll", dllNameOf(261)}).bytes(),
         std::nullopt},
        {"bytes after the section's raw data", followed.bytes(), kProviderImports},
        {"a name at the address just past the section's raw data", nameAtRawEnd, std::nullopt},
        {"the import table at the address just past the section's raw data", tableAtRawEnd,
         std::nullopt},
    };
}

} // namespace kxtest
