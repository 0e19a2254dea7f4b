/*
 * Checks the decimal, version, identifier and text forms against tables of literal strings, and
 * the decimal form also against a stream in the classic locale. Versions are laid out by a
 * RecordBuilder and read back through bytesOf, so those tests cover the record's byte order too.
 * The locale is shared state here: the identifier test asserts that the global one is classic,
 * while the last test installs a grouping locale and expects the number forms unchanged.
 */
#include "provider/TextForms.h"
#include "tests/support/GroupingLocale.h"
#include "tests/support/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

namespace {

using kx::formatDecimal;
using kx::formatIdentifier;
using kx::formatText;
using kx::formatVersion;

// The reference for formatDecimal. The locale is imbued explicitly because a new stream takes the
// global one, which may group digits.
std::string classicStream(std::uint32_t value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

TEST(DecimalForm, WritesUnsignedBaseTenWithoutPadding) {
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {10, "10"},
                 {65535, "65535"},
                 {0x80000000u, "2147483648"},
                 {0xFFFFFFFFu, "4294967295"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatDecimal(c.value), c.text) << c.value;
    }
}

TEST(DecimalForm, MatchesAClassicLocaleStreamAcrossTheRange) {
    // The counter is 64 bits wide so that the loop can end: it runs 0, 1, 4, 13, 40 and on, and
    // the first value above 0xFFFFFFFF stops it, where 32 bits would wrap round. The cast below
    // therefore loses nothing.
    for (std::uint64_t value = 0; value <= 0xFFFFFFFFu; value = value * 3 + 1) {
        const auto narrow = static_cast<std::uint32_t>(value);
        ASSERT_EQ(formatDecimal(narrow), classicStream(narrow));
    }
}

TEST(VersionForm, JoinsFourLittleEndianNumbers) {
    const struct {
        std::uint16_t a, b, c, d;
        const char* text;
    } cases[] = {{0, 0, 0, 0, "0.0.0.0"},
                 {1, 2, 3, 4, "1.2.3.4"},
                 {65535, 65535, 65535, 65535, "65535.65535.65535.65535"},
                 {12, 0, 1045, 3, "12.0.1045.3"}};
    for (const auto& c : cases) {
        const kxtest::RecordBuilder builder =
            kxtest::RecordBuilder().setVersion(kxtest::Field::FirmwareVersion, c.a, c.b, c.c, c.d);
        EXPECT_EQ(formatVersion(builder.bytesOf(kxtest::Field::FirmwareVersion)), c.text);
    }
}

TEST(IdentifierForm, FormatsTheUsualGuidLayoutInLowercase) {
    // The case of every host that leaves the global locale alone.
    ASSERT_TRUE(std::locale() == std::locale::classic()) << "a global locale is installed";
    // The first three groups are little-endian numbers and the last eight bytes keep their order:
    // 4d 36 5b 6f becomes 6f5b364d, while 9a 0b 00 1e becomes 9a0b-001e.
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", "00000000-0000-0000-0000-000000000000"},
        {"\x4d\x36\x5b\x6f\x2e\x91\x4c\x11\x9a\x0b\x00\x1e\x67\xc2\xd8\x05",
         "6f5b364d-912e-114c-9a0b-001e67c2d805"},
        // Bytes that are printable characters must still come out as numbers.
        {"\x41\x42\x43\x44\x45\x46\x47\x48\x41\x20\x7e\x30\x39\x61\x7a\x5a",
         "44434241-4645-4847-4120-7e3039617a5a"},
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
         "ffffffff-ffff-ffff-ffff-ffffffffffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatIdentifier(reinterpret_cast<const unsigned char*>(c.bytes)), c.text);
    }
}

TEST(TextForm, CopiesBytesUpToTheFirstNulWithinTheField) {
    // The explicit lengths keep the NULs inside the literals: "Contoso\0Systems" is 7 + 1 + 7 = 15
    // bytes, and 17 more fill the field. The last row expects control and non-ASCII bytes to pass
    // unchanged.
    const struct {
        std::string field;
        std::string text;
    } cases[] = {
        {std::string(32, 'M'), std::string(32, 'M')},
        {std::string("\0Contoso", 8) + std::string(24, 'x'), ""},
        {std::string("Contoso\0Systems", 15) + std::string(17, '\0'), "Contoso"},
        {"  padded  " + std::string(22, '\0'), "  padded  "},
        {std::string("\xe9\xff\x01\x7f", 4) + std::string(28, '\0'), "\xe9\xff\x01\x7f"},
    };
    for (const auto& c : cases) {
        // formatText is told 32 bytes whatever the row holds, so a shorter row must stop the test
        // before the call.
        ASSERT_EQ(c.field.size(), 32u);
        EXPECT_EQ(formatText(reinterpret_cast<const unsigned char*>(c.field.data()), 32), c.text);
    }
}

TEST(TextForms, IgnoreAGroupingGlobalLocale) {
    using kxtest::Field;
    const kxtest::RecordBuilder builder =
        kxtest::RecordBuilder()
            .setVersion(Field::FirmwareVersion, 1234, 5678, 65535, 1000)
            .setBytes(Field::OemId, std::string(16, '\xab'));
    // Must stand before the stream below, which takes its locale when it is constructed, and stays
    // in force until the test ends.
    const kxtest::ScopedGroupingLocale grouping;
    std::ostringstream grouped;
    grouped << 4294967295u;
    ASSERT_EQ(grouped.str(), "4,294,967,295") << "the grouping locale is not in force";

    EXPECT_EQ(formatDecimal(4294967295u), "4294967295");
    EXPECT_EQ(formatVersion(builder.bytesOf(Field::FirmwareVersion)), "1234.5678.65535.1000");
    EXPECT_EQ(formatIdentifier(builder.bytesOf(Field::OemId)),
              "abababab-abab-abab-abab-abababababab");
}

} // namespace
