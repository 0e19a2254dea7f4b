#pragma once

// The Windows half of MissingImports.h: where this process's loader would look for the DLLs
// that a file imports, for kxquery's message when that file fails to load with error 126.

#include <string>
#include <vector>

namespace kxquery {

// How the DLL was loaded, which decides where the loader looked for its imports.
enum class ImportSearch {
    PlainLoad,     // LoadLibrary by full path, as kxquery loads the provider and many hosts do
    DiscoveryLoad, // as the provider and kxquery load the discovery library (LibrarySearch.h)
};

// The lines of missingImportLines for the DLL at path (UTF-8, any language), with the imports
// looked up as the loader of this process would for that load of that path: a DLL loaded
// already counts as found, as the loader takes it by its name.
// The folders the provider's load of the discovery library at path searches for its imports:
// its own, the program's and the system folder.
std::vector<std::string> discoveryImportFolders(const std::string& path);

std::vector<std::string> missingImportsOf(const std::string& path, ImportSearch search);

// Those lines, each after a line end, for a message about a load of path that failed with
// loadError: only for "module not found" (126) where the file is there, as then a DLL it
// imports is missing, and for the discovery library only where path is a full one (the loader
// took a name alone from a folder unknown here, and refuses a relative path); an empty text
// otherwise.
std::string missingImportsAfterLoad(unsigned long loadError, const std::string& path,
                                    ImportSearch search);

} // namespace kxquery
