#include "discovery/LibrarySearch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kx::LibraryPathKind;

constexpr std::uint32_t kLibraryFolderFirst = kx::kSearchLibraryFolder | kx::kSearchDefaultFolders;

// The paths the provider forms from a bin path, as Windows reads them, and what the loader is
// allowed to search for each: never the current folder.
TEST(LibrarySearch, EachKindOfPathGetsItsSearch) {
    const struct {
        const char* path;
        LibraryPathKind kind;
        std::uint32_t flags;
    } cases[] = {
        {"KXFwScan.dll", LibraryPathKind::FileName, kx::kSearchDefaultFolders},
        {"C:\\Program Files\\KX\\KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"z:/kx/KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"\\\\server\\share\\KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"\\\\?\\C:\\KX\\KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"//server/share/KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"\\??\\Z:\\KX\\KXFwScan.dll", LibraryPathKind::FullPath, kLibraryFolderFirst},
        {"\\??KXFwScan.dll", LibraryPathKind::FromDriveRoot, kLibraryFolderFirst},
        {".\\KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"..\\KX\\KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"sub\\KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"sub/KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"C:KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"C:sub\\KXFwScan.dll", LibraryPathKind::Relative, kLibraryFolderFirst},
        {"\\KX\\KXFwScan.dll", LibraryPathKind::FromDriveRoot, kLibraryFolderFirst},
        {"/KXFwScan.dll", LibraryPathKind::FromDriveRoot, kLibraryFolderFirst},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::libraryPathKind(c.path), c.kind) << c.path;
        EXPECT_EQ(kx::libraryLoadFlags(c.path), c.flags) << c.path;
        // kxquery loads by UTF-16 paths: the same reading, unit for unit.
        const std::string narrow(c.path);
        const std::wstring wide(narrow.begin(), narrow.end());
        EXPECT_EQ(kx::libraryPathKind(wide), c.kind) << c.path << " in UTF-16";
        EXPECT_EQ(kx::libraryLoadFlags(wide), c.flags) << c.path << " in UTF-16";
    }
}

} // namespace
