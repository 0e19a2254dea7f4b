#include "MachineFacts.h"

#include "tools/common/text/WideText.h"

#include <windows.h>

#include <string>

namespace kxquery {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using WineGetVersionFn = const char*(CDECL*)();

// An export of ntdll, which every process has loaded, as a typed function pointer or null.
template <typename Function> Function ntdllFunction(const char* name) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr ? nullptr
                            : reinterpret_cast<Function>(
                                  reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

std::string currentFolder() {
    std::wstring folder(32768, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return kxtools::utf8Text(folder);
}

} // namespace

MachineFacts machineFacts() {
    MachineFacts facts{std::string(), std::string(), std::nullopt, GetACP(), currentFolder()};
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const auto getVersion = ntdllFunction<RtlGetVersionFn>("RtlGetVersion");
    if (getVersion != nullptr && getVersion(&version) == 0) {
        facts.windowsVersion = std::to_string(version.dwMajorVersion) + "." +
                               std::to_string(version.dwMinorVersion) + "." +
                               std::to_string(version.dwBuildNumber);
        facts.servicePack = kxtools::utf8Text(version.szCSDVersion);
    }
    const auto wineVersion = ntdllFunction<WineGetVersionFn>("wine_get_version");
    if (wineVersion != nullptr) {
        facts.wineVersion = std::string(wineVersion());
    }
    return facts;
}

} // namespace kxquery
