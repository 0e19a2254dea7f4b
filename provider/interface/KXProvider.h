#pragma once

// The provider's one export, as a host loads it:
//
//     const auto getValue = reinterpret_cast<kx::GetValueFn>(
//         GetProcAddress(module, kx::kGetValueExportName));
//
// The host and the provider must use one and the same C++ standard library. The package ships
// this header in include/: it includes nothing of ours and keeps to C++14, for hosts built
// with older compilers (Visual Studio 2015).

#include <string>
#include <vector>

namespace kx {

constexpr char kProviderLibraryName[] = "KXProvider.dll";
constexpr char kGetValueExportName[] = "TN_GetValue";

// Appends exactly one value to values and returns true, or returns false leaving values alone.
// Exceptions (an allocation failure, or one from the host's logger) pass out to the caller.
using GetValueFn = bool(__cdecl*)(const std::string& key, std::vector<std::string>& values);

} // namespace kx

extern "C" bool __cdecl TN_GetValue(const std::string& key, std::vector<std::string>& values);
