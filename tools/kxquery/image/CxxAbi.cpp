#include "CxxAbi.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace kxquery {
namespace {

enum class Evidence { StandardLibrary, RuntimeSupport };

struct RuntimeLibrary {
    std::string_view name; // lower case
    const CxxAbi& abi;
    Evidence evidence;
};

// These indices rely on the order of kCxxAbis, MinGW first and MSVC second; reordering that table
// would swap the verdicts.
const CxxAbi& kGnu = kCxxAbis[0];
const CxxAbi& kMsvc = kCxxAbis[1];

const std::array<RuntimeLibrary, 4> kRuntimeLibraries{{
    {"libstdc++-6.dll", kGnu, Evidence::StandardLibrary},
    {"msvcp140.dll", kMsvc, Evidence::StandardLibrary},
    {"libgcc_s_dw2-1.dll", kGnu, Evidence::RuntimeSupport},
    {"vcruntime140.dll", kMsvc, Evidence::RuntimeSupport},
}};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What the imports of one kind show: nullopt when there are none, no interface when they
// name both.
std::optional<AbiEvidence> evidenceOfKind(const std::vector<std::string>& imports, Evidence kind) {
    std::optional<AbiEvidence> found;
    for (const std::string& import : imports) {
        const std::string name = lowerCase(import);
        for (const RuntimeLibrary& library : kRuntimeLibraries) {
            if (library.evidence != kind || library.name != name) {
                continue;
            }
            // Interfaces are compared by address, which works because each entry refers into the
            // one kCxxAbis. With libstdc++-6.dll and then msvcp140.dll imported, the second match
            // clears abi and library becomes msvcp140.dll.
            const bool conflicting = found && found->abi != &library.abi;
            found = AbiEvidence{conflicting ? nullptr : &library.abi, import};
            if (conflicting) {
                return found;
            }
        }
    }
    return found;
}

} // namespace

AbiEvidence abiOfImports(const std::vector<std::string>& imports) {
    for (const Evidence kind : {Evidence::StandardLibrary, Evidence::RuntimeSupport}) {
        if (const std::optional<AbiEvidence> found = evidenceOfKind(imports, kind)) {
            return *found;
        }
    }
    return AbiEvidence{nullptr, std::string()};
}

std::string abiMismatch(const std::string& path, const AbiEvidence& found, std::string_view ownAbi,
                        std::string_view version) {
    if (found.abi == nullptr || found.abi->name == ownAbi) {
        return std::string();
    }
    return path + " is built for the C++ ABI of " + std::string(found.abi->name) + " (it imports " +
           found.library + ") and this kxquery for that of " + std::string(ownAbi) +
           ": use the kxquery of KXProvider-" + std::string(version) + "-" +
           std::string(found.abi->packageFlavour) + ".zip, the package for " +
           std::string(found.abi->packageHosts) +
           ", with it, or the KXProvider.dll beside this kxquery";
}

} // namespace kxquery
