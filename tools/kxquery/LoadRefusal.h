#pragma once

// What kxquery says when the loader refuses a library, in one place for every load: the
// system's words with their inserts filled, then what the file is when it is of the wrong kind
// (the advice for a missing one would send the reader the wrong way), and a line for each DLL
// it imports that the loader cannot find.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kxquery {

struct LoadRefusal {
    // "Bad EXE format for C:\KX\KXFwScan.dll. (error 193)"
    std::string reason;
    // "; " and what the file's headers show it to be, or else advice where there is one; then
    // the missing imports, each after a line end. Empty when there is nothing to add.
    std::string remedy;
};

// For a load of path (UTF-8, a full path for the imports to be looked up) refused with error.
LoadRefusal loadRefusal(const std::string& path, DWORD error,
                        const std::optional<std::string>& advice);

// "<lead>: <reason><remedy>":
//   "cannot load the provider C:\KX\KXProvider.dll: Module not found. (error 126)"
std::string refusedLoadSentence(std::string_view lead, const std::string& path, DWORD error,
                                const std::optional<std::string>& advice);

} // namespace kxquery
