/*
 * Looks up each expected key in a fully filled record and compares the whole text, so a wrong
 * offset or a shortened read shows under its key.
 */
#include "provider/RecordValues.h"
#include "tests/support/FullWidthRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordValues, EveryFieldIsReadAtItsOffsetAndFullWidth) {
    const kxtest::FullWidthRecord full = kxtest::fullWidthRecord();
    for (const kxtest::ExpectedValue& expected : full.values) {
        EXPECT_EQ(kx::lookupRecordValue(expected.key, full.builder.record()),
                  std::optional<std::string>(expected.text))
            << expected.key;
    }
}

} // namespace
