#include "LibrarySearch.h"

#include <algorithm>

namespace kx {
namespace {

// "\??\C:\KX\": an NT object path, with the drive after the prefix. Backslashes only, as
// Windows spells it.
constexpr std::string_view kNtPathPrefix = "\\??\\";

template <typename Char> bool isSeparator(Char character) {
    return character == Char('\\') || character == Char('/');
}

template <typename Char> bool hasNtPathPrefix(std::basic_string_view<Char> path) {
    return path.size() >= kNtPathPrefix.size() &&
           std::equal(kNtPathPrefix.begin(), kNtPathPrefix.end(), path.begin(),
                      [](char prefix, Char character) { return Char(prefix) == character; });
}

template <typename Char> LibraryPathKind pathKind(std::basic_string_view<Char> path) {
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        return LibraryPathKind::FullPath; // a server's share or a device path
    }
    if (hasNtPathPrefix(path)) {
        return LibraryPathKind::FullPath; // the loader takes it as the object path it is
    }
    if (!path.empty() && isSeparator(path[0])) {
        return LibraryPathKind::FromDriveRoot;
    }
    if (path.size() >= 2 && path[1] == Char(':')) {
        return path.size() >= 3 && isSeparator(path[2]) ? LibraryPathKind::FullPath
                                                        : LibraryPathKind::Relative;
    }
    return std::any_of(path.begin(), path.end(), isSeparator<Char>) ? LibraryPathKind::Relative
                                                                    : LibraryPathKind::FileName;
}

// The default folders are the program's folder, System32 and the folders the host added with
// AddDllDirectory. The library's folder can only come from a full path: the loader refuses the
// flag with a path that is not one (Wine 8: error 87), except a path from the drive's root,
// which it takes on the current folder's drive. Either way nothing resolves against the
// current folder, which is why no path kind is given the plain LoadLibraryA search: a name
// alone gets the default folders, every other path its own folder as well.
std::uint32_t flagsOf(LibraryPathKind kind) {
    return kind == LibraryPathKind::FileName ? kSearchDefaultFolders
                                             : kSearchLibraryFolder | kSearchDefaultFolders;
}

} // namespace

LibraryPathKind libraryPathKind(std::string_view path) {
    return pathKind(path);
}

LibraryPathKind libraryPathKind(std::wstring_view path) {
    return pathKind(path);
}

std::uint32_t libraryLoadFlags(std::string_view path) {
    return flagsOf(pathKind(path));
}

std::uint32_t libraryLoadFlags(std::wstring_view path) {
    return flagsOf(pathKind(path));
}

} // namespace kx
