/*
 * Renders raw bytes as hex, as a fixed-width code or as escaped text. The functions share one test
 * for printable ASCII and one hex writer, so both hex forms use the same lowercase digits.
 */
#include "ByteText.h"

namespace kxquery {
namespace {

bool printableAscii(unsigned char byte) {
    // Leaves out 0x7f, the DEL control character.
    return byte >= 0x20 && byte < 0x7f;
}

} // namespace

void appendHexByte(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    // High half first: 0xe9 gives 'e' for 14, then '9'.
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xFu]);
}

std::string hexString(const std::vector<unsigned char>& bytes, std::string_view separator) {
    std::string out;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // No separator before the first byte, so 0a ff with a space gives "0a ff".
        if (index != 0) {
            out += separator;
        }
        appendHexByte(out, bytes[index]);
    }
    return out;
}

std::string printableCode(const std::array<unsigned char, 4>& code) {
    std::string text;
    for (unsigned char byte : code) {
        text.push_back(printableAscii(byte) ? static_cast<char>(byte) : '.');
    }
    return text;
}

std::string escapedText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char character : bytes) {
        // Plain char may be signed, and 0xe9 would then be negative in the range test.
        const auto byte = static_cast<unsigned char>(character);
        if (printableAscii(byte) && character != '\\') {
            text.push_back(character);
        } else {
            // One byte becomes four characters here, a backslash for instance \x5c, so the text
            // can outgrow the reserved size.
            text += "\\x";
            appendHexByte(text, byte);
        }
    }
    return text;
}

} // namespace kxquery
