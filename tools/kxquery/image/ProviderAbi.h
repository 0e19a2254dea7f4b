#pragma once

// The checks kxquery makes before it loads a provider, from the file alone: that it is a 32-bit
// DLL at all, and whether the DLL's C++ runtime imports show the same binary interface as
// kxquery's own. A provider of the other interface would get std::string and std::vector
// objects it cannot read. --version reports the same words on its provider line.

#include <string>

namespace kxquery {

// Empty when there is a file at path that can be read; otherwise "missing", "a folder, not a
// file" or "cannot be read: <why>". The loader's own error for a missing provider would be 126,
// which mostly means a missing dependency.
std::string providerFileProblem(const std::string& path);

// Empty when that file's headers show a 32-bit DLL; otherwise what they show, with what to do
// ("a Windows program, not a DLL; give the path of KXProvider.dll itself"). The loader would
// map a program without complaint.
std::string providerImageProblem(const std::string& path);

// Empty when the provider at path may be loaded: its imports show kxquery's interface or none,
// or the file cannot be read as an image (the loader then says why). Otherwise one line: the
// interface the DLL needs, the import that shows it, and what to use instead.
std::string providerAbiRefusal(const std::string& path);

// Throws a Failure, exit status 2, with "cannot load the provider <path>: <problem>" for the
// first problem of the file or its headers, or with the ABI refusal, where there is one.
void requireLoadableProvider(const std::string& path);

} // namespace kxquery
