#pragma once

// What kxquery says when a DLL fails to load with error 126 although the file is there: which
// of the DLLs it imports the loader cannot find. kxquery loads every library as the provider
// loads the discovery library (discovery/DynamicLibrary.h): its imports come from its own
// folder, the program's folder and the system folder, so one that lies only in the current
// folder or on PATH is named as well.
//
//   const auto lines = kxquery::missingImportLines("KXProvider.dll", imports, placeOf);
//   // {"KXProvider.dll imports HostServices.dll, which is neither beside it nor on the DLL
//   //   search path"}

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// Where the loader, and a look beside the DLL, find one import.
enum class ImportPlace {
    OnSearchPath,      // or loaded already, or a name the system resolves itself
    OutsideSafeSearch, // only in the current folder or on PATH, which the load skips
    Nowhere,
};

// Whether the system resolves the import without a file of that name: an API set
// ("api-ms-win-crt-runtime-l1-1-0.dll", "ext-ms-...").
bool isApiSetName(std::string_view import);

// One line for each import that placeOf does not find on the search path, in table order;
// none when the import table could not be read (imports is nullopt): then there is no verdict.
// module is the DLL's file name as the lines show it.
std::vector<std::string>
missingImportLines(std::string_view module, const std::optional<std::vector<std::string>>& imports,
                   const std::function<ImportPlace(const std::string&)>& placeOf);

} // namespace kxquery
