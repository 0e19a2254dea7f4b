#include "provider/RecordValues.h"
#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "tests/support/FullWidthRecord.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(RecordValues, EveryFieldIsReadAtItsOffsetAndFullWidth) {
    const kxtest::FullWidthRecord full = kxtest::fullWidthRecord();
    for (const kxtest::ExpectedValue& expected : full.values) {
        EXPECT_EQ(kx::lookupRecordValue(expected.key, full.builder.record()),
                  std::optional<std::string>(expected.text))
            << expected.key;
    }
}

// A key added to the tables but not to the full-width record would go unread by the test above.
TEST(RecordValues, TheFullWidthRecordHoldsEveryKeyOfTheTables) {
    std::set<std::string> held;
    for (const kxtest::ExpectedValue& expected : kxtest::fullWidthRecord().values) {
        held.insert(expected.key);
    }
    std::set<std::string> tables;
    for (const kx::FixedKey& key : kx::kFixedKeys) {
        tables.emplace(key.keyText);
    }
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        for (const kx::ComponentField& field : kx::kComponentFields) {
            // The field text shares the code text's closing dot.
            tables.insert("KX_System.Firmware" + std::string(code.keyText) +
                          std::string(field.keyText.substr(1)));
        }
    }
    EXPECT_EQ(held, tables);
}

} // namespace
