/*
 * Fills records through RecordBuilder and checks what kx::lookupRecordValue returns for the fixed
 * keys. Numbers come back as unsigned decimals, versions as four dotted parts, the OEM id as a
 * GUID and the manufacturer as text. A key has to match as a whole; otherwise the result is
 * nullopt, which is different from the empty string of a field that is present but blank.
 */
#include "provider/FixedKeys.h"
#include "provider/RecordValues.h"
#include "tests/support/RecordBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kxtest::Field;
using kxtest::RecordBuilder;

// One crafted record with a distinct value in every field, on the builder's background.
RecordBuilder everyFieldDistinct() {
    // Several values sit at a limit: 0xFFFFFFFF and 2882400018 would turn negative if printed as
    // signed, and 65535 is the most a 16-bit number holds. The OEM id is given with its length
    // because one of its bytes is zero.
    return RecordBuilder()
        .setVersion(Field::FirmwareVersion, 1, 2, 3, 4)
        .set(Field::ChipsetVersion, 0xFFFFFFFFu)
        .set(Field::GlobalChipId, 2882400018u)
        .setText(Field::SystemManufacturer, "Contoso Systems")
        .set(Field::KxbxFwuConfig, 5)
        .set(Field::Capabilities, 61503)
        .set(Field::EnabledCapabilities, 0)
        .setVersion(Field::KxbxVersion, 65535, 0, 20, 7)
        .set(Field::PlatformAttributes, 17)
        .setBytes(
            Field::OemId,
            std::string("\x4d\x36\x5b\x6f\x2e\x91\x4c\x11\x9a\x0b\x00\x1e\x67\xc2\xd8\x05", 16))
        .set(Field::FirmwareSize, 0xFFFF)
        .set(Field::CriticalHotfixDescriptor, 0x01020304u);
}

TEST(FixedKeys, EachKeyReadsItsFieldInItsForm) {
    const RecordBuilder builder = everyFieldDistinct();
    // The first three groups of the OEM id are stored low byte first, so 4d 36 5b 6f reads as
    // 6f5b364d, while the last eight bytes keep their order. The descriptor 0x01020304 is 16909060
    // in decimal.
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"KX_System.Capabilities", "61503"},
        {"KX_System.ChipsetVersion", "4294967295"},
        {"KX_System.EnabledCapabilities", "0"},
        {"KX_System.FWSize", "65535"},
        {"KX_System.FWVersion", "1.2.3.4"},
        {"KX_System.CriticalHotfixDescriptor", "16909060"},
        {"KX_System.KXBxVersion", "65535.0.20.7"},
        {"KX_System.OEMId", "6f5b364d-912e-114c-9a0b-001e67c2d805"},
        {"KX_System.KXBxFwuConfig", "5"},
        {"KX_System.SystemManufacturer", "Contoso Systems"},
        {"KX_System.GlobalChipId", "2882400018"},
        {"KX_System.PlatformAttributes", "17"},
    };
    // A key added to the library's table without a case here fails at this point.
    ASSERT_EQ(std::size(cases), kx::kFixedKeys.size());
    for (const auto& c : cases) {
        EXPECT_EQ(kx::lookupRecordValue(c.key, builder.record()),
                  std::optional<std::string>(c.text))
            << c.key;
    }
}

TEST(FixedKeys, TheUnalignedDescriptorIsReadFromExactlyItsFourBytes) {
    // Neighbours all ones, the field itself distinct per byte.
    const RecordBuilder builder = RecordBuilder()
                                      .set(Field::CriticalHotfixDescriptor, 0x0A0B0C0Du)
                                      .fillAround(Field::CriticalHotfixDescriptor, 4, 0xFF);
    // A read that is off by one byte would take in an 0xFF from a neighbour: one byte late gives
    // 0xFF0A0B0C in place of 0x0A0B0C0D.
    EXPECT_EQ(kx::lookupRecordValue("KX_System.CriticalHotfixDescriptor", builder.record()),
              std::to_string(0x0A0B0C0Du));
}

TEST(FixedKeys, ManufacturerOfThirtyTwoBytesStopsAtTheFieldEnd) {
    const RecordBuilder builder = RecordBuilder()
                                      .setBytes(Field::SystemManufacturer, std::string(32, 'Z'))
                                      .set(Field::KxbxFwuConfig, 0x41414141u);
    // The 32 bytes hold no terminator, so the length of the field has to end the text. A read
    // running on into KxbxFwuConfig would add "AAAA".
    EXPECT_EQ(kx::lookupRecordValue("KX_System.SystemManufacturer", builder.record()),
              std::string(32, 'Z'));
}

TEST(FixedKeys, ManufacturerStartingWithNulIsTheEmptyValue) {
    const RecordBuilder builder = RecordBuilder().setBytes(
        Field::SystemManufacturer, std::string("\0tail", 5) + std::string(27, 'x'));
    // The bytes after the first NUL must not appear, and the key still counts as found.
    EXPECT_EQ(kx::lookupRecordValue("KX_System.SystemManufacturer", builder.record()),
              std::optional<std::string>(""));
}

TEST(FixedKeys, OnlyTheWholeExactKeyMatches) {
    const RecordBuilder builder = everyFieldDistinct();
    // Every field of the record is set, so only the key can be the reason for a missing value. The
    // key with a NUL at its end has 20 characters; comparing it as a C string would wrongly match
    // the 19 of "KX_System.FWVersion".
    const std::string nearMisses[] = {
        "",
        "KX_System.fwversion",
        "kx_system.FWVersion",
        "KX_System.FWVersion ",
        " KX_System.FWVersion",
        "KX_System.FWVersio",
        "KX_System.FWVersionX",
        "KX_System.",
        std::string("KX_System.FWVersion\0", 20),
        "KX_System.FWSize.KX_System.FWVersion",
    };
    for (const std::string& key : nearMisses) {
        EXPECT_EQ(kx::lookupRecordValue(key, builder.record()), std::nullopt) << '"' << key << '"';
    }
}

} // namespace
