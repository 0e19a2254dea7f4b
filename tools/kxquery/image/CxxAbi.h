#pragma once

// The two C++ binary interfaces a KXProvider.dll is built for, told apart by the C++ runtime
// DLLs it imports. TN_GetValue takes the host's std::string and std::vector, so a host, and
// kxquery, can use only a provider of its own interface: the other one's fails at load time on
// Windows and crashes under Wine. kxquery checks before it loads a provider:
//
//   const kxquery::AbiEvidence found = kxquery::abiOfImports(*importedLibraries(bytes));
//   const std::string refusal = kxquery::abiMismatch(path, found, kx::kBuildAbi, "1.0.0");
//   // empty, or the one line saying which interface the DLL needs and what to use instead

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

struct CxxAbi {
    std::string_view name; // as the version resource names it: "MSVC with Microsoft's STL"
    std::string_view packageFlavour; // the release package built for it: "win32-msvc"
    std::string_view packageHosts;   // the hosts that package is for, as its README names them
};

inline constexpr std::array<CxxAbi, 2> kCxxAbis{{
    {"MinGW-w64 GCC with libstdc++", "win32-mingw", "hosts built with MinGW-w64 GCC"},
    {"MSVC with Microsoft's STL", "win32-msvc", "hosts built with Visual Studio 2015 to 2022"},
}};

// Whether name is one of kCxxAbis, for a check at compile time of the name the build gives.
constexpr bool isKnownAbi(std::string_view name) {
    for (const CxxAbi& abi : kCxxAbis) {
        if (abi.name == name) {
            return true;
        }
    }
    return false;
}

// The interface a DLL's imports show, and the import that shows it; abi is null when they show
// none, or both. The standard library itself (libstdc++-6.dll, msvcp140.dll) decides; only
// without it does the runtime support library (libgcc_s_dw2-1.dll, vcruntime140.dll), which
// plain C DLLs of a compiler import as well.
struct AbiEvidence {
    const CxxAbi* abi;
    std::string library;
};

AbiEvidence abiOfImports(const std::vector<std::string>& imports);

// Empty when the DLL at path can be loaded by a program of ownAbi (a name of kCxxAbis);
// otherwise one line naming the interface the DLL needs, the import that shows it, and what to
// use instead.
std::string abiMismatch(const std::string& path, const AbiEvidence& found, std::string_view ownAbi,
                        std::string_view version);

} // namespace kxquery
