#pragma once

// The Windows half of MissingImports.h: where this process's loader would look for the DLLs
// that a file imports, for kxquery's message when that file fails to load with error 126.

#include <string>
#include <vector>

namespace kxquery {

// The lines of missingImportLines for the DLL at path (UTF-8, any language), with the imports
// looked up as the loader of this process would for a load of that path by
// discovery/DynamicLibrary.h: a DLL loaded already counts as found, as the loader takes it by
// its name.
std::vector<std::string> missingImportsOf(const std::string& path);

// The folders that load of the DLL at path searches for its imports: its own, the program's
// and the system folder.
std::vector<std::string> discoveryImportFolders(const std::string& path);

// Those lines, each after a line end, for a message about a load of path that failed with
// loadError: only for "module not found" (126) where the file is there, as then a DLL it
// imports is missing, and only where path is a full one (the loader took a name alone from a
// folder unknown here, and refuses a relative path); an empty text otherwise.
std::string missingImportsAfterLoad(unsigned long loadError, const std::string& path);

} // namespace kxquery
