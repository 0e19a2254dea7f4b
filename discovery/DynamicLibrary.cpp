#include "DynamicLibrary.h"

namespace kx {
namespace {

constexpr DWORD kSuppressCriticalErrorDialogs = SEM_FAILCRITICALERRORS;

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

    // The thread's own error mode, not the process's: queries run on several threads at once,
    // and saving and restoring the process-wide mode from each of them loses the host's mode.
    DWORD previousMode = 0;
    const bool modeSet = SetThreadErrorMode(kSuppressCriticalErrorDialogs, &previousMode) != FALSE;
    library->module_ = LoadLibraryA(path.c_str());
    const DWORD errorCode = library->module_ == nullptr ? GetLastError() : ERROR_SUCCESS;
    if (modeSet) {
        SetThreadErrorMode(previousMode, nullptr);
    }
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
