#include "ProviderFixture.h"
#include "tests/support/CdeclExports.h"
#include "tests/support/FullWidthRecord.h"
#include "tests/support/GroupingLocale.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kxtest {
namespace {

using ProviderValues = ProviderTest;

const std::string kComponentPrefix = "KX_System.Firmware";

TEST_F(ProviderValues, CraftedFieldsReachTheHostInTheirTextForms) {
    // The OEMId case shows the byte order: 4d 36 5b 6f is printed as 6f5b364d, 2e 91 as 912e and
    // 4c 11 as 114c, while the last eight bytes keep their order. Its bytes include a zero, so the
    // string is built with an explicit length of 16. The 32 Q's have no terminator, and
    // KxbxFwuConfig holds four more (0x51 is 'Q'), so a text read on into it would come out too
    // long. A manufacturer that starts with a zero byte is an empty value, not a missing one.
    const struct {
        RecordBuilder record;
        const char* key;
        std::string text;
    } cases[] = {
        {RecordBuilder().set(Field::Capabilities, 0xFFFFFFFFu), "KX_System.Capabilities",
         "4294967295"},
        {RecordBuilder().set(Field::ChipsetVersion, 0), "KX_System.ChipsetVersion", "0"},
        {RecordBuilder().set(Field::EnabledCapabilities, 1), "KX_System.EnabledCapabilities", "1"},
        {RecordBuilder().set(Field::FirmwareSize, 0xFFFF), "KX_System.FWSize", "65535"},
        {RecordBuilder().setVersion(Field::FirmwareVersion, 0, 0, 0, 0), "KX_System.FWVersion",
         "0.0.0.0"},
        {RecordBuilder().setVersion(Field::FirmwareVersion, 1, 2, 3, 4), "KX_System.FWVersion",
         "1.2.3.4"},
        {RecordBuilder()
             .set(Field::CriticalHotfixDescriptor, 0x80000001u)
             .fillAround(Field::CriticalHotfixDescriptor, 4, 0xFF),
         "KX_System.CriticalHotfixDescriptor", "2147483649"},
        {RecordBuilder().setVersion(Field::KxbxVersion, 3, 1, 20, 7), "KX_System.KXBxVersion",
         "3.1.20.7"},
        {RecordBuilder().setBytes(Field::OemId,
                                  std::string("\x4d\x36\x5b\x6f\x2e\x91\x4c\x11\x9a\x0b\x00"
                                              "\x1e\x67\xc2\xd8\x05",
                                              16)),
         "KX_System.OEMId", "6f5b364d-912e-114c-9a0b-001e67c2d805"},
        {RecordBuilder().setBytes(Field::OemId, std::string(16, '\0')), "KX_System.OEMId",
         "00000000-0000-0000-0000-000000000000"},
        {RecordBuilder().set(Field::KxbxFwuConfig, 5), "KX_System.KXBxFwuConfig", "5"},
        {RecordBuilder()
             .setBytes(Field::SystemManufacturer, std::string(32, 'Q'))
             .set(Field::KxbxFwuConfig, 0x51515151u),
         "KX_System.SystemManufacturer", std::string(32, 'Q')},
        {RecordBuilder().setBytes(Field::SystemManufacturer,
                                  std::string("\0hidden", 7) + std::string(25, 'h')),
         "KX_System.SystemManufacturer", ""},
        {RecordBuilder().set(Field::GlobalChipId, 2882400018u), "KX_System.GlobalChipId",
         "2882400018"},
        {RecordBuilder().set(Field::PlatformAttributes, 17), "KX_System.PlatformAttributes", "17"},
    };
    for (const auto& c : cases) {
        // Each case serves its own record before its query, so no answer can come from the case
        // before.
        serveRecord(c.record);
        EXPECT_EQ(query(c.key), std::optional<std::string>(c.text)) << c.key;
    }
    EXPECT_TRUE(hostservices::takeLogLines().empty());
}

TEST_F(ProviderValues, EveryFieldReachesTheHostReadAtItsOffsetAndFullWidth) {
    const FullWidthRecord full = fullWidthRecord();
    serveRecord(full.builder);
    // The keys and texts come with the record from fullWidthRecord, so the two must be changed
    // together.
    for (const ExpectedValue& expected : full.values) {
        EXPECT_EQ(query(expected.key), std::optional<std::string>(expected.text)) << expected.key;
    }
    EXPECT_TRUE(hostservices::takeLogLines().empty());
}

TEST_F(ProviderValues, KeysThatAreNotQuiteFixedKeysGiveFalseAndLogNothing) {
    // In turn: nothing at all, wrong case in the name, wrong case in the prefix, a trailing space,
    // and an unknown name. Fixed keys match exactly, and a miss is an ordinary answer, not an
    // error to log.
    for (const char* key : {"", "KX_System.fwversion", "KX_SYSTEM.FWVersion",
                            "KX_System.FWVersion ", "KX_System.Unknown"}) {
        EXPECT_EQ(query(key), std::nullopt) << '"' << key << '"';
    }
    EXPECT_TRUE(hostservices::takeLogLines().empty());
}

TEST_F(ProviderValues, ExistingElementsStayInPlace) {
    // Called without query, because the vector must already hold elements. A key with a value
    // appends exactly one string, and a key without one leaves the size at 4.
    std::vector<std::string> values = {"first", "", "third"};
    ASSERT_TRUE(provider().getValue("KX_System.FWVersion", values));
    EXPECT_EQ(values, (std::vector<std::string>{"first", "", "third", "12.0.1045.3"}));

    EXPECT_FALSE(provider().getValue("KX_System.Nothing", values));
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(ProviderValues, TheBuiltInSampleAnswersEveryKind) {
    // No record is served here, so changing the built-in sample means changing these texts too.
    EXPECT_EQ(query("KX_System.SystemManufacturer"), "Contoso Systems");
    EXPECT_EQ(query("KX_System.OEMId"), "6f5b364d-912e-114c-9a0b-001e67c2d805");
    EXPECT_EQ(query(kComponentPrefix + ".MDMV.FwVer"), "4.2.110.0");
    EXPECT_EQ(query(kComponentPrefix + ".WCOD.ExpectedUpvVer"), "12");
    EXPECT_EQ(query(kComponentPrefix + ".LOCL.ExpectedInstId"), "774");
}

TEST_F(ProviderValues, ComponentKeysAnswerFromTheRecordsTable) {
    // WCOD in a key selects the entry stored as WCO$, so Flags is 2 from entry 1, not 1 from the
    // entry literally named WCOD. Of the two LOCL entries the lower index answers: ExpectedUpvVer
    // is 4294967295, not 0.
    serveRecord(RecordBuilder()
                    .putEntry(0, "WCOD", 1, 0, 0, 0, 0, 0)
                    .putEntry(1, "WCO$", 2, 9, 0, 0, 0, 0)
                    .putEntry(2, "LOCL", 3, 0, 0, 0, 0, 0xFFFFFFFFu)
                    .putEntry(3, "LOCL", 4, 0, 0, 0, 0, 0));
    EXPECT_EQ(query(kComponentPrefix + ".WCOD.Flags"), "2");
    // FwVersion is no field of its own, yet it is answered as FwVer is.
    EXPECT_EQ(query(kComponentPrefix + ".WCOD.FwVersion"), "9.1.2.3");
    EXPECT_EQ(query(kComponentPrefix + ".LOCL.ExpectedUpvVer"), "4294967295");
    // With nothing after the last dot, the key still has a value, the empty text.
    EXPECT_EQ(query(kComponentPrefix + ".LOCL."), "");
    EXPECT_EQ(query(kComponentPrefix + ".MDMV.Flags"), std::nullopt);
    // One letter short, the prefix moves .LOCL. from byte 18 to byte 17, where it is not
    // recognised.
    EXPECT_EQ(query("KX_System.Firmwar.LOCL.Flags"), std::nullopt);
}

TEST_F(ProviderValues, AGroupingGlobalLocaleInTheHostChangesNoValue) {
    serveRecord(RecordBuilder()
                    .set(Field::ChipsetVersion, 0xFFFFFFFFu)
                    .setVersion(Field::FirmwareVersion, 1234, 5678, 9999, 65535)
                    .setBytes(Field::OemId, std::string(16, '\x7f')));
    // Stays in force until the test ends, so it covers all three queries. A number formatted
    // through the global locale would come out with separators between its digits.
    const ScopedGroupingLocale grouping;
    EXPECT_EQ(query("KX_System.ChipsetVersion"), "4294967295");
    EXPECT_EQ(query("KX_System.FWVersion"), "1234.5678.9999.65535");
    EXPECT_EQ(query("KX_System.OEMId"), "7f7f7f7f-7f7f-7f7f-7f7f-7f7f7f7f7f7f");
}

// The stand-in discovery library's entry point called directly, as the provider calls it.
int standInGetUpdKxInfo(kx::KxSystemInfo& record) {
    std::string errorText;
    // The entry point lies inside this module, so the module has to stay in scope until the call
    // below has returned.
    const auto module =
        kx::DynamicLibrary::load(standInFolder() + kx::kDiscoveryLibraryName, errorText);
    const auto entry =
        module ? module->getFunction<GetUpdKxInfoExport>(kx::kDiscoveryEntryName) : nullptr;
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the null case handled in the return.
    EXPECT_NE(entry, nullptr);
    return entry != nullptr ? entry(&record) : -1;
}

TEST_F(ProviderValues, TheRecordHandedToDiscoveryIsBlank) {
    // The stand-in rejects anything but a blank record with its own codes; check that it
    // does, then that the provider's record passes.
    kx::KxSystemInfo wrongSize = kx::makeBlankRecord();
    // The rest of the record stays blank, so only the size can cause the rejection.
    wrongSize.size = 447;
    EXPECT_EQ(standInGetUpdKxInfo(wrongSize), KXFWSCAN_BAD_SIZE_FIELD);
    kx::KxSystemInfo dirty = kx::makeBlankRecord();
    // One nonzero element in a reserved array of the last component must be enough to reject the
    // record.
    dirty.components[3].reserved32[15] = 1;
    EXPECT_EQ(standInGetUpdKxInfo(dirty), KXFWSCAN_RECORD_NOT_BLANK);

    EXPECT_TRUE(query("KX_System.FWVersion").has_value());
    EXPECT_TRUE(hostservices::takeLogLines().empty());
}

TEST_F(ProviderValues, TheStandInFillsTheRecordWithItsFileByteForByte) {
    // No byte zero and no two neighbours alike, the last one included: the provider never
    // reads the end of the record, so only reading it back shows a byte left out.
    std::string file(sizeof(kx::KxSystemInfo), '\0');
    for (std::size_t offset = 0; offset < file.size(); ++offset) {
        // The values run from 1 to 255 and start again: offset 254 holds 255 and offset 255 holds
        // 1.
        file[offset] = static_cast<char>(1 + offset % 255);
    }
    serveRecordBytes(file);
    kx::KxSystemInfo record = kx::makeBlankRecord();
    ASSERT_EQ(standInGetUpdKxInfo(record), KXFWSCAN_OK);
    const auto* filled = reinterpret_cast<const unsigned char*>(&record);
    std::vector<std::size_t> differing;
    for (std::size_t offset = 0; offset < file.size(); ++offset) {
        // Both sides are compared as unsigned char; where char is signed, a byte such as 0x80
        // would otherwise be -128 on one side and 128 on the other.
        if (filled[offset] != static_cast<unsigned char>(file[offset])) {
            differing.push_back(offset);
        }
    }
    EXPECT_EQ(differing, std::vector<std::size_t>()) << "offsets the stand-in did not copy";
}

} // namespace
} // namespace kxtest
