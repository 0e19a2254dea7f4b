#pragma once

// The absolute path that Windows makes of a path given on a command line: "/" as "\", "." and
// ".." resolved, a relative path against the current folder. Windows only.

#include "tools/common/text/WideText.h"

#include <windows.h>

#include <string>

namespace kxtools {

// In UTF-16, for the wide APIs; path itself when Windows makes nothing of it.
inline std::wstring fullWidePath(const std::string& path) {
    const std::wstring wide = wideText(path);
    std::wstring full(32768, L'\0');
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full.empty() ? wide : full;
}

// In UTF-8, as the tools keep paths.
inline std::string fullPath(const std::string& path) {
    return utf8Text(fullWidePath(path));
}

} // namespace kxtools
