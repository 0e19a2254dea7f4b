/*
 * Checks how arbitrary bytes become text for a console: printable ASCII stays as it is, and other
 * bytes, as well as the backslash, become \xNN. One test compares chosen strings, the other passes
 * all 256 byte values through at once.
 */
#include "tools/kxquery/console/ByteText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapedText, KeepsPrintableAsciiAndEscapesEveryOtherByte) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"Contoso Ltd. ~!", "Contoso Ltd. ~!"},
        {"\x1b[31mred\n"s, "\\x1b[31mred\\x0a"},
        {"Caf\xe9 \xff"s, "Caf\\xe9 \\xff"},
        {"a\0b"s, "a\\x00b"},
        {"\x1f \x7f"s, "\\x1f \\x7f"},
        {"back\\slash", "back\\x5cslash"}, // so that "\x41" in a value is not read as "A"
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxquery::escapedText(c.bytes), c.shown);
    }
}

TEST(EscapedText, ShowsNothingButPrintableAscii) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    const std::string shown = kxquery::escapedText(every);
    for (const char character : shown) {
        EXPECT_TRUE(character >= 0x20 && character < 0x7f) << static_cast<int>(character);
    }
    // Of the 95 printable characters the backslash is escaped, which leaves 94 of one character
    // each. The other 162 bytes take four each, so the total is 94 + 648 = 742.
    EXPECT_EQ(shown.size(), 95u - 1u + 4u * (256u - 95u + 1u));
}

} // namespace
