#include "ImageFile.h"

#include "tools/common/files/OwnedFile.h"

#include <cstdio>

namespace kxquery {
namespace {

// Far more than a provider: a larger file is read no further, and its imports stay unknown.
constexpr std::size_t kMaxImageSize = 64u << 20;

} // namespace

std::vector<unsigned char> readImageFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    if (!file) {
        return bytes;
    }
    unsigned char block[65536];
    std::size_t length = 0;
    while (bytes.size() <= kMaxImageSize &&
           (length = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.insert(bytes.end(), block, block + length);
    }
    return std::ferror(file.get()) || bytes.size() > kMaxImageSize ? std::vector<unsigned char>()
                                                                   : bytes;
}

} // namespace kxquery
