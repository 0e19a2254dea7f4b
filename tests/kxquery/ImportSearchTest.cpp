// Where kxquery looks for the imports of a DLL that failed to load, read through the files of
// this build: the missing-dependency fixture, which imports KXGone.dll, and the provider, which
// imports HostServices.dll, a library that lies beside this program and is not loaded here.

#include "tools/kxquery/image/ImportSearch.h"

#include "tests/support/ScopedCurrentFolder.h"
#include "tools/common/ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

std::string programFolder() {
    return kxtools::ansiText(kxtools::programFolder());
}

// A folder of this program's scratch folder, with a copy of the file given.
std::string folderWithCopyOf(const std::string& name, const std::string& file) {
    const std::string scratch = programFolder() + "scratch\\";
    const std::string folder = scratch + name + "\\";
    CreateDirectoryA(scratch.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string target = folder + file.substr(file.find_last_of('\\') + 1);
    if (!CopyFileA(file.c_str(), target.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + file + " to " + folder);
    }
    return folder;
}

// The loader refuses a discovery library named by a relative path, and takes one named alone
// from a folder unknown here: a copy in the current folder is none of the provider's business.
TEST(ImportSearch, TheDiscoveryLibrarysImportsAreReadOnlyForAFullPath) {
    const std::string folder = folderWithCopyOf(
        "import-search-current", programFolder() + "fixtures\\missing-dependency\\KXFwScan.dll");
    const kxtest::ScopedCurrentFolder startedThere(folder);
    const struct {
        std::string path;
        bool diagnosed;
    } cases[] = {{"KXFwScan.dll", false},
                 {".\\KXFwScan.dll", false},
                 {"./KXFwScan.dll", false},
                 {folder + "KXFwScan.dll", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string lines = kxquery::missingImportsAfterLoad(ERROR_MOD_NOT_FOUND, c.path);
        EXPECT_EQ(lines.find("imports KXGone.dll") != std::string::npos, c.diagnosed) << lines;
    }
}

// Every load takes a library's imports from the program's folder too.
TEST(ImportSearch, AnImportBesideTheProgramIsOnTheSearchPath) {
    ASSERT_EQ(GetModuleHandleA("HostServices.dll"), nullptr);
    const std::string folder =
        folderWithCopyOf("import-search-provider", programFolder() + "KXProvider.dll");
    const std::string path = folder + "KXProvider.dll";
    EXPECT_EQ(kxquery::missingImportsOf(path), std::vector<std::string>());
}

} // namespace
