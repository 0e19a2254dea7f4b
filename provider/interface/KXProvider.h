#pragma once

// The provider's one export, as a host loads it: GetProcAddress(module, kGetValueExportName).
// The host and the provider must use one and the same C++ standard library.

#include "KxPlatform.h"

#include <string>
#include <vector>

namespace kx {

inline constexpr char kProviderLibraryName[] = "KXProvider.dll";
inline constexpr char kGetValueExportName[] = "TN_GetValue";

// Appends exactly one value to values and returns true, or returns false leaving values alone.
using GetValueFn = bool(KX_CDECL*)(const std::string& key, std::vector<std::string>& values);

} // namespace kx

extern "C" bool KX_CDECL TN_GetValue(const std::string& key, std::vector<std::string>& values);
