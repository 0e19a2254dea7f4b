#pragma once

// One library loaded with LoadLibraryA, or handed over already loaded, and freed when the
// object goes: the provider or a discovery library, loaded as a host would.

#include <windows.h>

#include <string>

namespace kxtools {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) : LoadedModule(LoadLibraryA(path.c_str())) {}
    // Takes over what a loader (LoadLibraryW, say) has just returned; GetLastError() is read at
    // once when that is null.
    explicit LoadedModule(HMODULE module)
        : module_(module), error_(module_ == nullptr ? GetLastError() : 0) {}
    ~LoadedModule() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return module_ != nullptr; }
    // GetLastError() as the loader left it, when it failed; 0 otherwise.
    DWORD loadError() const { return error_; }

    // An export as a typed function pointer, or null.
    template <typename Function> Function function(const char* name) const {
        if (module_ == nullptr) {
            return nullptr;
        }
        // The detour through void (*)() is the portable way to change a function pointer type.
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
    DWORD error_;
};

} // namespace kxtools
