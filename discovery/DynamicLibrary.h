#pragma once

// Owns one loaded library and releases it on destruction: the one way this project loads a
// library, for the provider, kxquery, kxbench and the tests alike.

#include <windows.h>

#include <memory>
#include <string>

namespace kx {

class DynamicLibrary {
public:
    // The loaded library, or null with the cause written to errorText (left alone on success).
    // The loader looks for it, and for the DLLs it imports, never in the current folder or on
    // PATH (LibrarySearch.h): a name without a folder goes by the system's safe search order,
    // a full path gets its imports from its own folder first. While loading, critical-error
    // dialogs are suppressed for the calling thread; its error mode is restored after, and the
    // process's is never touched.
    static std::unique_ptr<DynamicLibrary> load(const std::string& path, std::string& errorText);
    // The same load, for callers that word a refusal themselves: null with the loader's error
    // code in errorCode (left alone on success). The UTF-16 path reaches folders whose names
    // the ANSI code page cannot spell.
    static std::unique_ptr<DynamicLibrary> load(const std::string& path, DWORD& errorCode);
    static std::unique_ptr<DynamicLibrary> load(const std::wstring& path, DWORD& errorCode);

    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol, or null when there is none.
    FARPROC getSymbol(const char* name) const;

    // A symbol as a typed function pointer, or null.
    template <typename Function> Function getFunction(const char* name) const {
        // The detour through void (*)() is the portable way to change a function pointer type.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(getSymbol(name)));
    }

private:
    explicit DynamicLibrary(HMODULE module) : module_(module) {}

    template <typename Text>
    static std::unique_ptr<DynamicLibrary> loadOwned(const Text& path, DWORD& errorCode);

    HMODULE module_;
};

} // namespace kx
