#pragma once

// SHA-256 (FIPS 180-4) of a file's bytes, for the report: support tells two copies of a DLL
// apart by it, whatever their version resources claim.

#include <string>
#include <vector>

namespace kxquery {

// The digest as 64 lowercase hexadecimal digits.
std::string sha256Hex(const std::vector<unsigned char>& bytes);

} // namespace kxquery
