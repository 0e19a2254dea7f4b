#include "DynamicLibrary.h"
#include "LibrarySearch.h"
#include "common/ScopedThreadErrorMode.h"

namespace kx {
namespace {

static_assert(kSearchLibraryFolder == LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
static_assert(kSearchDefaultFolders == LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

constexpr DWORD kSuppressCriticalErrorDialogs = SEM_FAILCRITICALERRORS;

HMODULE loadLibraryEx(const std::string& path, DWORD flags) {
    return LoadLibraryExA(path.c_str(), nullptr, flags);
}

HMODULE loadLibraryEx(const std::wstring& path, DWORD flags) {
    return LoadLibraryExW(path.c_str(), nullptr, flags);
}

// The load without critical-error dialogs, searching only where libraryLoadFlags allows;
// errorCode is its last error when it fails, read before the mode is put back.
template <typename Text> HMODULE loadWithoutDialogs(const Text& path, DWORD& errorCode) {
    const ScopedThreadErrorMode noDialogs(kSuppressCriticalErrorDialogs);
    const HMODULE module = loadLibraryEx(path, libraryLoadFlags(path));
    if (module == nullptr) {
        errorCode = GetLastError();
    }
    return module;
}

} // namespace

template <typename Text>
std::unique_ptr<DynamicLibrary> DynamicLibrary::loadOwned(const Text& path, DWORD& errorCode) {
    // The owner exists before the library is loaded, so that no allocation failure can leave
    // a loaded library without one.
    std::unique_ptr<DynamicLibrary> library(new DynamicLibrary(nullptr));
    library->module_ = loadWithoutDialogs(path, errorCode);
    if (library->module_ == nullptr) {
        return nullptr;
    }
    return library;
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path,
                                                     std::string& errorText) {
    if (path.empty()) {
        errorText = "Empty path.";
        return nullptr;
    }
    DWORD errorCode = ERROR_SUCCESS;
    std::unique_ptr<DynamicLibrary> library = loadOwned(path, errorCode);
    if (!library) {
        errorText = "LoadLibrary(" + path + ") Failed. errorCode: " + std::to_string(errorCode);
    }
    return library;
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path, DWORD& errorCode) {
    return loadOwned(path, errorCode);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::wstring& path, DWORD& errorCode) {
    return loadOwned(path, errorCode);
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
