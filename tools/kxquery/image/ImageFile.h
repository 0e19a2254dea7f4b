#pragma once

// The bytes of a DLL that kxquery reads before or after it loads one: for its import table.

#include <string>
#include <vector>

namespace kxquery {

// The whole file at path (UTF-8, any language), or nothing when it cannot be read or is larger
// than any provider, so that its imports stay unknown.
std::vector<unsigned char> readImageFile(const std::string& path);

} // namespace kxquery
