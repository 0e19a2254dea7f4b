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

// What the headers say an image is, for the words on a DLL the loader refused as "bad EXE
// format" (193) and on a file named as the provider: no PE image at all, a 32-bit DLL (PE32), a
// 64-bit one (PE32+), or a program (an image without the DLL flag, of either width), which
// LoadLibrary maps without complaint but which exports no provider.
enum class ImageKind { NotPe, Pe32, Pe32Plus, Program };

ImageKind imageKind(const std::vector<unsigned char>& image);

// Whether the image carries an Authenticode signature: a certificate table that lies inside
// the file. nullopt for bytes that are no PE image. Whether the signature is valid, and whose,
// only Windows' own check can say.
std::optional<bool> hasCertificateTable(const std::vector<unsigned char>& image);

// The import table's DLL names in table order: empty for an image that imports nothing,
// nullopt for bytes that are no PE image or whose import table leads outside the file.
std::optional<std::vector<std::string>> importedLibraries(const std::vector<unsigned char>& image);

} // namespace kxquery
