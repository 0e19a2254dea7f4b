#include "DynamicLibrary.h"
#include "LibrarySearch.h"
#include "common/ScopedThreadErrorMode.h"

namespace kx {
namespace {

static_assert(kSearchLibraryFolder == LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
static_assert(kSearchDefaultFolders == LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

constexpr DWORD kSuppressCriticalErrorDialogs = SEM_FAILCRITICALERRORS;

// The load without critical-error dialogs, searching only where libraryLoadFlags allows;
// errorCode is its last error when it fails.
HMODULE loadWithoutDialogs(const std::string& path, DWORD& errorCode) {
    const ScopedThreadErrorMode noDialogs(kSuppressCriticalErrorDialogs);
    const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, libraryLoadFlags(path));
    errorCode = module == nullptr ? GetLastError() : ERROR_SUCCESS;
    return module;
}

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path,
                                                     std::string& errorText) {
    if (path.empty()) {
        errorText = "Empty path.";
        return nullptr;
    }
    // The owner exists before the library is loaded, so that no allocation failure can leave
    // a loaded library without one.
    std::unique_ptr<DynamicLibrary> library(new DynamicLibrary(nullptr));

    DWORD errorCode = ERROR_SUCCESS;
    library->module_ = loadWithoutDialogs(path, errorCode);
    if (library->module_ == nullptr) {
        errorText = "LoadLibrary(" + path + ") Failed. errorCode: " + std::to_string(errorCode);
        return nullptr;
    }
    return library;
}

DynamicLibrary::~DynamicLibrary() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

FARPROC DynamicLibrary::getSymbol(const char* name) const {
    return module_ == nullptr ? nullptr : GetProcAddress(module_, name);
}

} // namespace kx
