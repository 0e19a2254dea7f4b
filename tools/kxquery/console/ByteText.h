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

// Text that is safe to show on a terminal: printable ASCII (0x20-0x7e) as it is, every other
// byte, and the backslash itself so that the escape cannot be mistaken, as \xNN.
// "Caf\xe9\x1b[31m" for the bytes 43 61 66 e9 1b 5b 33 31 6d.
std::string escapedText(std::string_view bytes);

} // namespace kxquery
