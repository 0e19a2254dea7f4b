#include "DynamicLibrary.h"

namespace kx {
namespace {

constexpr UINT kSuppressCriticalErrorDialogs = SEM_FAILCRITICALERRORS;

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path,
                                                     std::string& errorText) {
    if (path.empty()) {
        errorText = "Empty path.";
        return nullptr;
    }
    const UINT previousMode = SetErrorMode(kSuppressCriticalErrorDialogs);
    const HMODULE module = LoadLibraryA(path.c_str());
    const DWORD errorCode = module == nullptr ? GetLastError() : ERROR_SUCCESS;
    SetErrorMode(previousMode);
    if (module == nullptr) {
        errorText = "LoadLibrary(" + path + ") Failed. errorCode: " + std::to_string(errorCode);
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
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
