#pragma once

// Where the loader may look for the discovery library and for the DLLs it imports, chosen by
// the kind of path that names the library. Never the current folder, never PATH: a DLL planted
// there must not run inside the host. Portable, so that the rules are tested natively; the
// Windows code hands the flags to LoadLibraryEx.

#include <cstdint>
#include <string_view>

namespace kx {

enum class LibraryPathKind {
    FileName,      // "KXFwScan.dll", from an empty bin path: no folder at all
    FullPath,      // "C:\KX\KXFwScan.dll", "\\server\share\KXFwScan.dll", "\\?\C:\...",
                   // "\??\C:\..."
    Relative,      // ".\KXFwScan.dll", "sub\KXFwScan.dll", "C:sub\KXFwScan.dll"
    FromDriveRoot, // "\KX\KXFwScan.dll": from the root of the current folder's drive
};

// Windows' reading of the path, '/' and '\' alike; in UTF-16 as in 8-bit text.
LibraryPathKind libraryPathKind(std::string_view path);
LibraryPathKind libraryPathKind(std::wstring_view path);

// LoadLibraryExA's search flags, with the Windows SDK's values (the Windows code checks them
// against its headers).
constexpr std::uint32_t kSearchLibraryFolder = 0x00000100;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr std::uint32_t kSearchDefaultFolders = 0x00001000; // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS

// The flags to load the library at path with.
std::uint32_t libraryLoadFlags(std::string_view path);
std::uint32_t libraryLoadFlags(std::wstring_view path);

} // namespace kx
