#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

// A minimal image for the PE reader's tests, as a linker lays it out: DOS header, PE header, one
// section at address 0x1000 holding the import descriptors and the DLL names after them.
inline constexpr std::size_t kPeAt = 0x80;
inline constexpr std::size_t kOptionalAt = kPeAt + 24;
inline constexpr std::size_t kRawAt = 0x200;
inline constexpr std::uint32_t kSectionAddress = 0x1000;

inline void put(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value,
                std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        image.at(offset + index) = static_cast<unsigned char>(value >> (8 * index));
    }
}

struct Image {
    std::uint16_t magic = 0x10b;
    std::vector<std::string> imports;
    bool closingDescriptor = true;

    std::size_t optionalSize() const { return magic == 0x10b ? 224 : 240; }
    std::size_t directoriesAt() const { return kOptionalAt + (magic == 0x10b ? 96 : 112); }
    std::size_t sectionAt() const { return kOptionalAt + optionalSize(); }

    std::vector<unsigned char> bytes() const {
        const std::size_t descriptors = imports.size() + (closingDescriptor ? 1 : 0);
        std::size_t namesSize = 0;
        for (const std::string& name : imports) {
            namesSize += name.size() + 1;
        }
        const std::size_t rawSize = 20 * descriptors + namesSize;
        std::vector<unsigned char> image(kRawAt + rawSize, 0);
        put(image, 0, 0x5a4d, 2); // "MZ"
        put(image, 0x3c, kPeAt, 4);
        put(image, kPeAt, 0x00004550, 4);
        put(image, kPeAt + 4, 0x14c, 2);
        put(image, kPeAt + 6, 1, 2);
        put(image, kPeAt + 20, static_cast<std::uint32_t>(optionalSize()), 2);
        put(image, kOptionalAt, magic, 2);
        put(image, directoriesAt() - 4, 16, 4);
        put(image, directoriesAt() + 8, kSectionAddress, 4);
        put(image, directoriesAt() + 12, static_cast<std::uint32_t>(20 * descriptors), 4);
        put(image, sectionAt() + 8, static_cast<std::uint32_t>(rawSize), 4);
        put(image, sectionAt() + 12, kSectionAddress, 4);
        put(image, sectionAt() + 16, static_cast<std::uint32_t>(rawSize), 4);
        put(image, sectionAt() + 20, kRawAt, 4);
        std::size_t nameAt = 20 * descriptors;
        for (std::size_t index = 0; index < imports.size(); ++index) {
            put(image, kRawAt + 20 * index + 12,
                static_cast<std::uint32_t>(kSectionAddress + nameAt), 4);
            std::copy(imports[index].begin(), imports[index].end(),
                      image.begin() + static_cast<std::ptrdiff_t>(kRawAt + nameAt));
            nameAt += imports[index].size() + 1;
        }
        return image;
    }
};

inline const std::vector<std::string> kProviderImports = {"HostServices.dll", "KERNEL32.dll",
                                                          "libstdc++-6.dll"};

} // namespace kxtest
