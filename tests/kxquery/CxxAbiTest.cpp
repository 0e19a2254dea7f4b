/*
 * Checks how kxquery tells which C++ ABI a provider was built for, and what it says when that is
 * not its own. The first test gives abiOfImports lists of imported DLL names and checks the
 * interface found and the library that showed it. The second passes such evidence, made by hand,
 * to abiMismatch and compares the whole message, where an empty one means no objection. Both tests
 * identify an interface by its full name, which must match the entries of kCxxAbis.
 */
#include "tools/kxquery/image/CxxAbi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::string_view kGnu = "MinGW-w64 GCC with libstdc++";
constexpr std::string_view kMsvc = "MSVC with Microsoft's STL";

// The import lists of the two builds' real KXProvider.dll and stand-ins, as their import tables
// name them, and the cases between.
TEST(CxxAbi, TheStandardLibraryImportedDecidesThenTheRuntimeSupport) {
    // A C++ standard library outweighs runtime support: with libstdc++-6.dll and vcruntime140.dll
    // both imported, the answer is GCC. Two rival standard libraries cancel out, and
    // vcruntime140.dll does not break the tie. Case is ignored, but the whole name must match, and
    // the library is reported as the import list spells it.
    const struct {
        const char* name;
        std::vector<std::string> imports;
        std::string_view abi; // empty: no interface shown
        std::string library;
    } cases[] = {
        {"the MinGW provider",
         {"HostServices.dll", "KERNEL32.dll", "msvcrt.dll", "libgcc_s_dw2-1.dll",
          "libstdc++-6.dll"},
         kGnu,
         "libstdc++-6.dll"},
        {"the MSVC-ABI provider",
         {"vcruntime140.dll", "ucrtbase.dll", "HostServices.dll", "msvcp140.dll", "kernel32.dll"},
         kMsvc,
         "msvcp140.dll"},
        {"a C library of MSVC's", {"ucrtbase.dll", "VCRUNTIME140.dll"}, kMsvc, "VCRUNTIME140.dll"},
        {"a C library of MinGW's with libgcc",
         {"msvcrt.dll", "libgcc_s_dw2-1.dll"},
         kGnu,
         "libgcc_s_dw2-1.dll"},
        {"the other one's library over the own runtime support",
         {"ucrtbase.dll", "vcruntime140.dll", "libstdc++-6.dll"},
         kGnu,
         "libstdc++-6.dll"},
        {"names in any case", {"LIBSTDC++-6.DLL"}, kGnu, "LIBSTDC++-6.DLL"},
        {"a plain C library", {"KERNEL32.dll", "msvcrt.dll"}, "", ""},
        {"nothing imported", {}, "", ""},
        {"both standard libraries",
         {"msvcp140.dll", "libstdc++-6.dll", "vcruntime140.dll"},
         "",
         "libstdc++-6.dll"},
        {"a name that only starts like one", {"msvcp140.dll.bak", "libstdc++-6.dl"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kxquery::AbiEvidence found = kxquery::abiOfImports(c.imports);
        EXPECT_EQ(found.abi == nullptr ? std::string_view() : found.abi->name, c.abi);
        // Where no interface is found, the table's library is not compared.
        if (found.abi != nullptr) {
            EXPECT_EQ(found.library, c.library);
        }
    }
}

TEST(CxxAbi, RefusesOnlyTheOtherInterfaceNamingWhatToUseInstead) {
    const kxquery::CxxAbi& gnu = kxquery::kCxxAbis[0];
    const kxquery::CxxAbi& msvc = kxquery::kCxxAbis[1];
    // The cases below point at these two entries by position, so a reordered table stops the test
    // here.
    ASSERT_EQ(gnu.name, kGnu);
    ASSERT_EQ(msvc.name, kMsvc);
    // The package recommended is the one for the provider's interface, not for the running
    // kxquery's, and its version comes from abiMismatch's last argument. Evidence without an
    // interface raises no objection, even when it names a library.
    const struct {
        const kxquery::CxxAbi* abi;
        const char* library;
        std::string_view own;
        const char* line;
    } cases[] = {
        {&msvc, "msvcp140.dll", kGnu,
         "C:\\KX\\KXProvider.dll is built for the C++ ABI of MSVC with Microsoft's STL (it imports "
         "msvcp140.dll) and this kxquery for that of MinGW-w64 GCC with libstdc++: use the kxquery "
         "of KXProvider-1.2.3-win32-msvc.zip, the package for hosts built with Visual Studio "
         "2015 to 2022, with it, or the KXProvider.dll beside this kxquery"},
        {&gnu, "libstdc++-6.dll", kMsvc,
         "C:\\KX\\KXProvider.dll is built for the C++ ABI of MinGW-w64 GCC with libstdc++ (it "
         "imports libstdc++-6.dll) and this kxquery for that of MSVC with Microsoft's STL: use the "
         "kxquery of KXProvider-1.2.3-win32-mingw.zip, the package for hosts built with MinGW-w64 "
         "GCC, with it, or the KXProvider.dll beside this kxquery"},
        {&gnu, "libstdc++-6.dll", kGnu, ""},
        {&msvc, "vcruntime140.dll", kMsvc, ""},
        {nullptr, "", kGnu, ""},
        {nullptr, "msvcp140.dll", kMsvc, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " for " + std::string(c.own));
        const kxquery::AbiEvidence found{c.abi, c.library};
        EXPECT_EQ(kxquery::abiMismatch("C:\\KX\\KXProvider.dll", found, c.own, "1.2.3"), c.line);
    }
    EXPECT_TRUE(kxquery::isKnownAbi(kGnu));
    // A shortened name is not accepted.
    EXPECT_FALSE(kxquery::isKnownAbi("MSVC"));
}

} // namespace
