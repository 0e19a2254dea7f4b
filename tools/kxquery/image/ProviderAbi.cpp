/*
 * Compares the C++ interface that a DLL's import names show with the one this build uses. An image
 * whose import list cannot be read yields an empty refusal, so requireProviderAbi returns normally
 * and leaves the verdict to the loader.
 */
#include "ProviderAbi.h"

#include "CxxAbi.h"
#include "ImageFile.h"
#include "KxVersion.h"
#include "PeImports.h"
#include "tools/kxquery/Failure.h"

namespace kxquery {
namespace {

static_assert(isKnownAbi(kx::kBuildAbi), "the build names an interface that the check knows");

} // namespace

std::string providerAbiRefusal(const std::string& path) {
    const auto imports = importedLibraries(readImageFile(path));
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
