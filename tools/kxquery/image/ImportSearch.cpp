#include "ImportSearch.h"

#include "ImageFile.h"
#include "MissingImports.h"
#include "PeImports.h"
#include "discovery/LibrarySearch.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/console/WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace kxquery {
namespace {

// Long enough for any folder Windows gives (32767 characters and the NUL).
constexpr DWORD kLongPath = 32768;

using FolderGetter = UINT(WINAPI*)(LPWSTR, UINT);

std::wstring systemFolder(FolderGetter get) {
    std::wstring folder(kLongPath, L'\0');
    folder.resize(get(folder.data(), kLongPath));
    return folder;
}

std::wstring currentFolder() {
    std::wstring folder(kLongPath, L'\0');
    folder.resize(GetCurrentDirectoryW(kLongPath, folder.data()));
    return folder;
}

std::vector<std::wstring> pathFolders() {
    std::wstring path(kLongPath, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), kLongPath));
    std::vector<std::wstring> folders;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The folders of the standard search order, which the load skips: the program's, the system
// folder, the 16-bit system folder, the Windows folder, the current folder and PATH. Their
// order does not matter here, only whether any holds the file.
std::vector<std::wstring> standardSearchFolders() {
    const std::wstring windows = systemFolder(GetWindowsDirectoryW);
    std::vector<std::wstring> folders{kxtools::wideText(kxtools::programFolder()),
                                      systemFolder(GetSystemDirectoryW), windows + L"\\System",
                                      windows, currentFolder()};
    const std::vector<std::wstring> path = pathFolders();
    folders.insert(folders.end(), path.begin(), path.end());
    return folders;
}

// The folders the load searches for a library's imports: its own, the program's and the system
// folder (and those a host adds with AddDllDirectory; kxquery adds none).
std::vector<std::wstring> loadSearchFolders(const std::wstring& ownFolder) {
    return {ownFolder, kxtools::wideText(kxtools::programFolder()),
            systemFolder(GetSystemDirectoryW)};
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool holdsFile(std::wstring folder, const std::wstring& name) {
    if (folder.empty()) {
        return false;
    }
    if (folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    return isFile(folder + name);
}

std::string fileName(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
}

} // namespace

std::vector<std::string> discoveryImportFolders(const std::string& path) {
    std::vector<std::string> folders;
    for (const std::wstring& folder : loadSearchFolders(
             kxtools::wideText(path.substr(0, path.size() - fileName(path).size())))) {
        folders.push_back(kxtools::utf8Text(folder));
    }
    return folders;
}

std::vector<std::string> missingImportsOf(const std::string& path) {
    const std::wstring ownFolder =
        kxtools::wideText(path.substr(0, path.size() - fileName(path).size()));
    const std::vector<std::wstring> searched = loadSearchFolders(ownFolder);
    const std::vector<std::wstring> skipped = standardSearchFolders();
    const auto inAny = [](const std::vector<std::wstring>& folders, const std::wstring& name) {
        return std::any_of(folders.begin(), folders.end(),
                           [&name](const std::wstring& folder) { return holdsFile(folder, name); });
    };
    const auto placeOf = [&](const std::string& import) {
        const std::wstring name = kxtools::wideText(import);
        if (GetModuleHandleW(name.c_str()) != nullptr || inAny(searched, name)) {
            return ImportPlace::OnSearchPath;
        }
        return inAny(skipped, name) ? ImportPlace::OutsideSafeSearch : ImportPlace::Nowhere;
    };
    return missingImportLines(fileName(path), importedLibraries(readImageFile(path)), placeOf);
}

std::string missingImportsAfterLoad(unsigned long loadError, const std::string& path) {
    std::string lines;
    const bool pathKnown = kx::libraryPathKind(path) == kx::LibraryPathKind::FullPath;
    if (loadError != ERROR_MOD_NOT_FOUND || !pathKnown || !isFile(kxtools::wideText(path))) {
        return lines;
    }
    for (const std::string& line : missingImportsOf(path)) {
        lines += "\n" + line;
    }
    return lines;
}

} // namespace kxquery
