/*
 * Judges from a provider's import table, without loading it, whether its C++ interface fits this
 * build. providerAbiRefusal gives the reason against it as text, for --version to print, and
 * requireProviderAbi throws that same text.
 */
#include "ProviderAbi.h"

#include "CxxAbi.h"
#include "Failure.h"
#include "KxVersion.h"
#include "OwnedFile.h"
#include "PeImports.h"

#include <cstdio>
#include <vector>

namespace kxquery {
namespace {

static_assert(isKnownAbi(kx::kBuildAbi), "the build names an interface that the check knows");

// Far more than a provider: a larger file is read no further, and its imports stay unknown.
constexpr std::size_t kMaxImageSize = 64u << 20;

std::vector<unsigned char> readImage(const std::string& path) {
    std::vector<unsigned char> bytes;
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    if (!file) {
        return bytes;
    }
    unsigned char block[65536];
    std::size_t length = 0;
    // May pass the limit by up to one block, which is how the check after the loop tells a file
    // that is too large from one of exactly 64 MiB.
    while (bytes.size() <= kMaxImageSize &&
           (length = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.insert(bytes.end(), block, block + length);
    }
    return std::ferror(file.get()) || bytes.size() > kMaxImageSize ? std::vector<unsigned char>()
                                                                   : bytes;
}

} // namespace

std::string providerAbiRefusal(const std::string& path) {
    const auto imports = importedLibraries(readImage(path));
    // Unknown imports give no refusal, so an unreadable file passes here and is left to the loader
    // to report.
    return imports ? abiMismatch(path, abiOfImports(*imports), kx::kBuildAbi, kx::kProductVersion)
                   : std::string();
}

void requireProviderAbi(const std::string& path) {
    const std::string refusal = providerAbiRefusal(path);
    if (!refusal.empty()) {
        throw Failure(refusal);
    }
}

} // namespace kxquery
