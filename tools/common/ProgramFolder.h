#pragma once

// The folder of the running program, with its trailing backslash: where the provider, the
// runtime DLLs and the stand-ins are deployed beside it.

#include "tools/common/text/WideText.h"

#include <windows.h>

#include <string>

namespace kxtools {

// The folder beside the program that holds the stand-in discovery library with its built-in
// sample, named so that nobody takes it for the real library. The build sets its name.
constexpr char kSampleDiscoveryFolder[] = KX_SAMPLE_DISCOVERY_FOLDER "\\";

// In UTF-8, read through the wide API so that a folder named in any language survives. Code
// that hands it to an 8-bit API (LoadLibraryA, the provider's bin path setting) takes its
// ansiText.
inline std::string programFolder() {
    // Long enough for any path Windows gives a program (32767 characters and the NUL).
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return utf8Text(path.substr(0, path.find_last_of(L"\\/") + 1));
}

} // namespace kxtools
