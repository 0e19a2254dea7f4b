#include "provider/ComponentLookup.h"
#include "provider/RecordValues.h"
#include "tests/support/ComponentKeyCases.h"
#include "tests/support/RecordBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using kxtest::RecordBuilder;

// Eighteen characters that the lookup skips.
const std::string kPrefix = "KX_System.Firmware";

// Wrapped in an optional so that a comparison tells an empty value from no value.
std::optional<std::string> text(const char* value) {
    return std::string(value);
}

// Entries 0..2 carry the three known codes with values that differ per entry and per field.
RecordBuilder threeComponents() {
    return RecordBuilder()
        .putEntry(0, "MDMV", 11, 100, 12, 13, 14, 15)
        .putEntry(1, "WCO$", 21, 200, 22, 23, 24, 25)
        .putEntry(2, "LOCL", 31, 300, 32, 33, 34, 0xFFFFFFFFu);
}

TEST(ComponentLookup, EachCodeWithEachField) {
    // The positions that the other cases rely on hold only while the prefix is as long as the part
    // the lookup skips, so a mismatch stops the test here.
    ASSERT_EQ(kPrefix.size(), kx::kComponentCodePosition);
    const RecordBuilder builder = threeComponents();
    const struct {
        const char* code;
        const char* field;
        const char* text;
    } cases[] = {
        {".MDMV", ".Flags", "11"},          {".MDMV", ".FwVer", "100.1.2.3"},
        {".MDMV", ".CurrentInstId", "12"},  {".MDMV", ".CurrentUpvVer", "13"},
        {".MDMV", ".ExpectedInstId", "14"}, {".MDMV", ".ExpectedUpvVer", "15"},
        {".WCOD", ".Flags", "21"},          {".WCOD", ".FwVer", "200.1.2.3"},
        {".WCOD", ".CurrentInstId", "22"},  {".WCOD", ".CurrentUpvVer", "23"},
        {".WCOD", ".ExpectedInstId", "24"}, {".WCOD", ".ExpectedUpvVer", "25"},
        {".LOCL", ".Flags", "31"},          {".LOCL", ".FwVer", "300.1.2.3"},
        {".LOCL", ".CurrentInstId", "32"},  {".LOCL", ".CurrentUpvVer", "33"},
        {".LOCL", ".ExpectedInstId", "34"}, {".LOCL", ".ExpectedUpvVer", "4294967295"},
    };
    for (const auto& c : cases) {
        const std::string key = kPrefix + c.code + c.field;
        EXPECT_EQ(kx::lookupComponentValue(key, builder.record()), text(c.text)) << key;
        // The general lookup must pass a component key on and return the same answer.
        EXPECT_EQ(kx::lookupRecordValue(key, builder.record()), text(c.text)) << key;
    }
}

TEST(ComponentLookup, WcodKeySelectsEntriesStoredAsWcoDollar) {
    const std::string key = kPrefix + ".WCOD.Flags";
    // Entry 0 holds the key's own spelling and comes first, yet the answer must be 2, from the
    // entry stored as "WCO$".
    const RecordBuilder both =
        RecordBuilder().putEntry(0, "WCOD", 1, 0, 0, 0, 0, 0).putEntry(1, "WCO$", 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(kx::lookupComponentValue(key, both.record()), text("2"));

    const RecordBuilder onlyWcod = RecordBuilder().putEntry(0, "WCOD", 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(kx::lookupComponentValue(key, onlyWcod.record()), std::nullopt);
}

TEST(ComponentLookup, TheLowestIndexAnswersAmongEqualCodes) {
    const RecordBuilder builder = RecordBuilder()
                                      .putEntry(1, "LOCL", 7, 0, 0, 0, 0, 0)
                                      .putEntry(2, "LOCL", 8, 0, 0, 0, 0, 0)
                                      .putEntry(3, "LOCL", 9, 0, 0, 0, 0, 0);
    // Entries 1 to 3 all match, so 7 shows that the search goes upwards and stops at the first
    // match.
    EXPECT_EQ(kx::lookupComponentValue(kPrefix + ".LOCL.Flags", builder.record()), text("7"));
}

TEST(ComponentLookup, TheLastEntryIsReached) {
    const RecordBuilder builder = RecordBuilder().putEntry(3, "MDMV", 0, 0, 0, 0, 0, 42);
    EXPECT_EQ(kx::lookupComponentValue(kPrefix + ".MDMV.ExpectedUpvVer", builder.record()),
              text("42"));
}

TEST(ComponentLookup, KeysThatNameNoKnownEntryGiveNothing) {
    const RecordBuilder builder = threeComponents();
    // The record holds all three codes, so a missing value here is due to the key alone. The
    // shortest usable key has 18 + 6 = 24 characters. The last key needs its explicit length of 29
    // to keep the NUL inside; it is long enough and fails only on the closing dot.
    const std::string keys[] = {
        "",
        "KX_System.Firmware",                             // shorter than 24
        "KX_System.Firmware.MDM",                         // shorter than 24
        "KX_System.Firmwar.MDMV.Flags",                   // code text at 17
        "KX_System.Firmware_.MDMV.Flags",                 // code text at 19
        "KX_S.MDMV.FirmwareX.MDMV.Flags",                 // first occurrence at 5, then 18
        "KX_System.Firmware.mdmv.Flags",                  // case differs
        "KX_System.Firmware.WCO$.Flags",                  // the stored bytes are not a key text
        "KX_System.Firmware.ABCD.Flags",                  // unknown code
        "KX_System.Firmware.MDMV",                        // no closing dot
        std::string("KX_System.Firmware.MDMV\0Flags", 29) // NUL in place of the dot
    };
    for (const std::string& key : keys) {
        EXPECT_EQ(kx::lookupComponentValue(key, builder.record()), std::nullopt) << key;
    }
}

TEST(ComponentLookup, KnownCodeAbsentFromTheRecordGivesNothing) {
    const RecordBuilder onlyLocal = RecordBuilder().putEntry(0, "LOCL", 5, 0, 0, 0, 0, 0);
    EXPECT_EQ(kx::lookupComponentValue(kPrefix + ".MDMV.Flags", onlyLocal.record()), std::nullopt);
    // The same record does answer for the code it has, so the missing value above is not a failure
    // of the whole lookup.
    EXPECT_EQ(kx::lookupComponentValue(kPrefix + ".LOCL.Flags", onlyLocal.record()), text("5"));
}

TEST(ComponentLookup, AllZeroCodeBytesMatchNoKnownCode) {
    const RecordBuilder zeroCodes = RecordBuilder()
                                        .putEntry(0, std::string(4, '\0'), 5, 0, 0, 0, 0, 0)
                                        .putEntry(1, "LOCL", 6, 0, 0, 0, 0, 0);
    // An entry with a zero code does not end the search: entry 1 behind it is still found.
    EXPECT_EQ(kx::lookupComponentValue(kPrefix + ".LOCL.Flags", zeroCodes.record()), text("6"));
    // Goes through the library's own code table, so a code added there is covered too. keyText
    // already ends in the dot, which is why "Flags" is appended without one.
    for (const auto& code : kx::kComponentCodes) {
        const std::string key = kPrefix + std::string(code.keyText) + "Flags";
        EXPECT_EQ(kx::lookupComponentValue(key, RecordBuilder().record()), std::nullopt) << key;
    }
}

TEST(ComponentLookup, FieldIsReadAtItsPositionAndNothingAfterIt) {
    const RecordBuilder builder = threeComponents();
    // Every key here selects an entry, so the result is a value or an empty string, never nullopt.
    // A field counts only if its text first occurs at 23: in "KX.Flags.Firmware_.MDMV.Flags" the
    // right text does stand at 23, but its earlier occurrence at 2 makes the value empty.
    const struct {
        std::string key;
        const char* text;
    } cases[] = {
        {kPrefix + ".MDMV.FwVersion", "100.1.2.3"}, // extra characters after the field
        {kPrefix + ".LOCL.Flags.FwVer", "31"},      // a later field text does not count
        {kPrefix + ".MDMV.", ""},                   // exactly 24 characters
        {kPrefix + ".MDMV.Bogus", ""},              // unknown field
        {kPrefix + ".MDMV.flags", ""},              // case differs
        {kPrefix + ".MDMV.Flag", ""},               // cut short
        {"KX.Flags.Firmware_.MDMV.Flags", ""},      // field text first occurs at 2
        {"KX_System.Firmware.MDMV.MDMV.Flags", ""}, // field text not at 23
        {kPrefix + ".WCOD..Flags", ""},             // the dot at 23 begins no field
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::lookupComponentValue(c.key, builder.record()), text(c.text)) << c.key;
    }
}

TEST(ComponentLookup, FixedKeysComeFirst) {
    // A fixed key never reaches the component lookup, and a component key is no fixed key.
    const RecordBuilder builder = threeComponents().set(kxtest::Field::Capabilities, 99);
    // This key has 22 characters, too few for a component key, so the 99 can only come from the
    // fixed keys.
    EXPECT_EQ(kx::lookupRecordValue("KX_System.Capabilities", builder.record()), text("99"));
    EXPECT_EQ(kx::lookupRecordValue(kPrefix + ".LOCL.Flags", builder.record()), text("31"));
}

// The cases kxquery's help and the package README show, asked of the lookup itself.
TEST(ComponentLookup, AnswersTheKeysTheHelpAndTheReadmeShow) {
    const RecordBuilder builder = RecordBuilder()
                                      .putEntry(0, "WCOD", 1, 0, 0, 0, 0, 0)
                                      .putEntry(1, "WCO$", 21, 0, 0, 0, 0, 0)
                                      .putEntry(2, "LOCL", 31, 300, 32, 33, 34, 35);
    const std::vector<kxtest::ComponentKeyCase> cases = kxtest::componentKeyCases();
    ASSERT_FALSE(cases.empty()) << KX_COMPONENT_KEY_CASES_FILE;
    for (const kxtest::ComponentKeyCase& c : cases) {
        EXPECT_EQ(kx::lookupComponentValue(c.key, builder.record()), c.value) << c.key;
    }
}

// Positions count bytes: a two-byte UTF-8 character among the first eighteen bytes leaves the
// code text at byte 18, which is character 17.
TEST(ComponentLookup, PositionsCountBytesNotCharacters) {
    const std::string prefix = "KX_Syst\xc3\xa8me.Firmwa";
    ASSERT_EQ(prefix.size(), kx::kComponentCodePosition);
    EXPECT_EQ(kx::lookupComponentValue(prefix + ".LOCL.Flags", threeComponents().record()),
              text("31"));
    EXPECT_EQ(kx::lookupComponentValue("KX_Syst\xc3\xa8me.Firmwar.LOCL.Flags",
                                       threeComponents().record()),
              std::nullopt);
}

} // namespace
