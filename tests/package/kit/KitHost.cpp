// A host as an integrator writes it from the package's include/ alone: it loads the provider
// by its full path in the way its first argument names, and prints KEY=VALUE for each key
// answered, "KEY: no value" for each one not. A provider that does not load gives one line
// with the loader's error code and exit status 2. Where KX_KIT_PRELOAD names a DLL, the host
// loads it by that full path first, as a host that imports its own services library has it
// loaded before any plugin.
//
//     KitHost.exe LoadLibraryA|LoadLibraryExA|AddDllDirectory <provider path> <key>...

#include "KXProvider.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The placements the package README documents, by the call the host loads the provider with.
HMODULE loadProvider(const std::string& way, const std::string& path) {
    if (way == "LoadLibraryA") {
        return LoadLibraryA(path.c_str());
    }
    if (way == "LoadLibraryExA") {
        return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (way == "AddDllDirectory") {
        const std::string folder = path.substr(0, path.find_last_of('\\'));
        // Character by character: the folders the kit test makes are ASCII.
        const std::wstring wideFolder(folder.begin(), folder.end());
        if (AddDllDirectory(wideFolder.c_str()) == nullptr) {
            return nullptr;
        }
        return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: KitHost.exe LoadLibraryA|LoadLibraryExA|AddDllDirectory "
                             "<provider path> <key>...\n");
        return 2;
    }
    const char* const preload = std::getenv("KX_KIT_PRELOAD");
    if (preload != nullptr && LoadLibraryA(preload) == nullptr) {
        std::printf("preload failed: error %lu\n", GetLastError());
        return 2;
    }
    const HMODULE provider = loadProvider(argv[1], argv[2]);
    if (provider == nullptr) {
        std::printf("load failed: error %lu\n", GetLastError());
        return 2;
    }
    // Through a plain function pointer: GetProcAddress's own type has no parameters to match.
    const auto getValue = reinterpret_cast<kx::GetValueFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(provider, kx::kGetValueExportName)));
    if (getValue == nullptr) {
        std::printf("no %s export\n", kx::kGetValueExportName);
        return 2;
    }
    int status = 0;
    for (int index = 3; index < argc; ++index) {
        std::vector<std::string> values;
        if (getValue(argv[index], values) && values.size() == 1) {
            std::printf("%s=%s\n", argv[index], values.front().c_str());
        } else {
            std::printf("%s: no value\n", argv[index]);
            status = 1;
        }
    }
    FreeLibrary(provider);
    return status;
}
