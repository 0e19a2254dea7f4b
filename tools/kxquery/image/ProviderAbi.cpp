#include "ProviderAbi.h"

#include "CxxAbi.h"
#include "ImageFile.h"
#include "ImageWords.h"
#include "KxVersion.h"
#include "PeImports.h"
#include "provider/interface/KXProvider.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/Failure.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace kxquery {
namespace {

static_assert(isKnownAbi(kx::kBuildAbi), "the build names an interface that the check knows");

} // namespace

std::string providerFileProblem(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(kxtools::wideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return "missing";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "a folder, not a file";
    }
    errno = 0;
    if (!kxtools::openFile(path, "rb")) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    return std::string();
}

std::string providerImageProblem(const std::string& path) {
    const ImageKind kind = imageKind(readImageFile(path));
    if (kind == ImageKind::Pe32) {
        return std::string();
    }
    const ImageWords words = imageWords(kind, kx::kProviderLibraryName);
    return words.what + "; " + words.advice;
}

std::string providerAbiRefusal(const std::string& path) {
    const auto imports = importedLibraries(readImageFile(path));
    return imports ? abiMismatch(path, abiOfImports(*imports), kx::kBuildAbi, kx::kProductVersion)
                   : std::string();
}

void requireLoadableProvider(const std::string& path) {
    for (const auto problemOf : {providerFileProblem, providerImageProblem}) {
        const std::string problem = problemOf(path);
        if (!problem.empty()) {
            throw Failure("cannot load the provider " + path + ": " + problem);
        }
    }
    const std::string refusal = providerAbiRefusal(path);
    if (!refusal.empty()) {
        throw Failure(refusal);
    }
}

} // namespace kxquery
