// A DLL planted in the host's current folder must never run inside the host: not as the
// discovery library, whatever the bin path, and not as a DLL the discovery library imports.

#include "ProviderFixture.h"
#include "tests/support/ScopedCurrentFolder.h"

#include <functional>

namespace kxtest {
namespace {

const char kDependencyName[] = "KXGone.dll";

// A fresh folder in the scratch folder, with copies of the files given.
std::string folderWith(const std::string& name, const std::vector<std::string>& files) {
    const std::string folder = scratchFolder() + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& file : files) {
        const std::string target = folder + file.substr(file.find_last_of('\\') + 1);
        if (!CopyFileA(file.c_str(), target.c_str(), FALSE)) {
            throw std::runtime_error("cannot copy " + file + " to " + folder);
        }
    }
    return folder;
}

std::string plantedLibrary() {
    return standInFolder() + kx::kDiscoveryLibraryName;
}

std::string discoveryWithDependency() {
    return fixtureFolder("missing-dependency") + kx::kDiscoveryLibraryName;
}

std::string dependency() {
    return fixtureFolder("gone") + kDependencyName;
}

std::string loadFailed(const std::string& path, unsigned code) {
    return "KX Discovery library load failed. Cause: LoadLibrary(" + path +
           ") Failed. errorCode: " + std::to_string(code);
}

using DiscoverySearch = ProviderTest;

// The stand-in sample library lies in the current folder and in its sub\ folder; with the
// plain LoadLibraryA each of these bin paths would load it. The provider refuses a path that
// is not a full one rather than resolving it against the current folder (error 87 under Wine 8).
TEST_F(DiscoverySearch, ALibraryInTheCurrentFolderIsNeverLoaded) {
    const std::string current = folderWith("planted", {plantedLibrary()});
    folderWith("planted\\sub", {plantedLibrary()});
    const ScopedCurrentFolder startedThere(current);
    const ScopedEnvironment loads(KXFWSCAN_LOADS_VARIABLE, "0");
    const struct {
        const char* binPath;
        unsigned error;
    } cases[] = {{"", 126}, {".\\", 87}, {"./", 87}, {"sub\\", 87}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("bin path \"") + c.binPath + "\"");
        hostservices::setSetting(kx::kBinPathSetting, c.binPath);
        EXPECT_EQ(query("KX_System.FWVersion"), std::nullopt);
        const std::vector<std::string> lines = hostservices::takeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(splitLogLine(lines.front()).message,
                  loadFailed(c.binPath + std::string(kx::kDiscoveryLibraryName), c.error));
        EXPECT_EQ(loads.value(), "0") << "the planted KXFwScan.dll was loaded";
    }
}

// The discovery library's own imports come from its folder, never from the current folder.
TEST_F(DiscoverySearch, ItsDependencyIsTakenFromItsOwnFolderAndNeverFromTheCurrentFolder) {
    const std::string withoutIt = folderWith("dependency-elsewhere", {discoveryWithDependency()});
    const std::string beside =
        folderWith("dependency-beside", {discoveryWithDependency(), dependency()});
    const std::string current = folderWith("dependency-planted", {dependency()});
    // A KXGone.dll that is no library: taken in place of the one beside, it fails the load.
    const std::string notALibrary = folderWith("dependency-not-a-library", {});
    writeFile(notALibrary + kDependencyName, "This is a text file, not a library.\r\n");
    const std::string empty = folderWith("empty", {});
    const struct {
        const char* name;
        std::string binPath;
        std::string startedFrom;
        std::optional<std::string> failure; // the log message, or none for an answer
    } cases[] = {
        {"only in the current folder", withoutIt, current,
         loadFailed(withoutIt + kx::kDiscoveryLibraryName, 126)},
        {"beside the library", beside, empty, std::nullopt},
        {"beside the library, and another in the current folder", beside, notALibrary,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedCurrentFolder startedThere(c.startedFrom);
        hostservices::setSetting(kx::kBinPathSetting, c.binPath);
        // The fixture's GetUpdKxInfo returns what the dependency does, 0, leaving the record
        // blank: an answer means that both were loaded.
        EXPECT_EQ(query("KX_System.FWVersion"),
                  c.failure ? std::nullopt : std::optional<std::string>("0.0.0.0"));
        const std::vector<std::string> lines = hostservices::takeLogLines();
        if (c.failure) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(splitLogLine(lines.front()).message, *c.failure);
        } else {
            EXPECT_EQ(lines, std::vector<std::string>());
        }
        EXPECT_EQ(GetModuleHandleA(kDependencyName), nullptr) << "still loaded after the query";
    }
}

} // namespace
} // namespace kxtest
