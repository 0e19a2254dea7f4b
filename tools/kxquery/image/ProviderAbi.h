#pragma once

// The check kxquery makes before it loads a provider: whether the DLL's C++ runtime imports
// show the same binary interface as kxquery's own. A provider of the other interface would get
// std::string and std::vector objects it cannot read.

#include <string>

namespace kxquery {

// Empty when the provider at path may be loaded: its imports show kxquery's interface or none,
// or the file cannot be read as an image (the loader then says why). Otherwise one line: the
// interface the DLL needs, the import that shows it, and what to use instead.
std::string providerAbiRefusal(const std::string& path);

// Throws a Failure with that line, exit status 2, where there is one.
void requireProviderAbi(const std::string& path);

} // namespace kxquery
