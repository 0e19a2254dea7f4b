#pragma once

// Bytes as people read them: in hex, and as text where they are printable.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

void appendHexByte(std::string& out, unsigned char byte);

// Two lowercase hex digits per byte, with separator between bytes.
std::string hexString(const std::vector<unsigned char>& bytes, std::string_view separator);

// The four code bytes as text, '.' standing for each byte that is not printable ASCII.
std::string printableCode(const std::array<unsigned char, 4>& code);

} // namespace kxquery
