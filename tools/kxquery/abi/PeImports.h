#pragma once

// The names of the DLLs a Windows image imports, read from its PE headers. kxquery reads them
// before it loads a provider, to tell which C++ runtime the provider needs; the file may come
// from anywhere, so every offset in it is checked against the bytes there are.
//
//   const auto imports = kxquery::importedLibraries(fileBytes);
//   // {"HostServices.dll", "KERNEL32.dll", "libstdc++-6.dll", ...}, or nullopt

#include <optional>
#include <string>
#include <vector>

namespace kxquery {

// The import table's DLL names in table order: empty for an image that imports nothing,
// nullopt for bytes that are no PE image or whose import table leads outside the file.
std::optional<std::vector<std::string>> importedLibraries(const std::vector<unsigned char>& image);

} // namespace kxquery
