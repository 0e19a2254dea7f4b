#pragma once

#include "DiscoveryNames.h"
#include "ProviderHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kxtest {

// Each test starts with the stand-in discovery library configured and its built-in sample
// record, an empty log, and ends by checking that no discovery library stayed loaded.
class ProviderTest : public ::testing::Test {
protected:
    static const Provider& provider() {
        static const Provider instance;
        return instance;
    }

    void SetUp() override { resetSurroundings(); }

    // The configuration, log and discovery environment every test starts from; tests that
    // walk several roads in turn call it between them.
    void resetSurroundings() {
        hostservices::setLogEcho(false);
        hostservices::setLoggerThrows(false);
        hostservices::takeLogLines();
        hostservices::setSetting(kx::kBinPathSetting, standInFolder());
        clearEnvironment("KXFWSCAN_RECORD");
        clearEnvironment("KXFWSCAN_RESULT");
    }

    void TearDown() override {
        EXPECT_FALSE(discoveryLibraryLoaded()) << "KXFwScan.dll is still loaded";
        hostservices::setLoggerThrows(false);
        clearEnvironment("KXFWSCAN_RECORD");
        clearEnvironment("KXFWSCAN_RESULT");
    }

public:
    // The stand-in discovery library will hand out exactly these bytes.
    void serveRecord(const RecordBuilder& builder) { serveRecordBytes(recordBytes(builder)); }

    void serveRecordBytes(const std::string& bytes) {
        const std::string path = scratchFolder() + testName() + ".record";
        writeFile(path, bytes);
        setEnvironment("KXFWSCAN_RECORD", path);
    }

protected:
    // One query; checks that it appended exactly one value or nothing at all.
    std::optional<std::string> query(const std::string& key) const {
        std::vector<std::string> values;
        if (provider().getValue(key, values)) {
            EXPECT_EQ(values.size(), 1u) << key;
            return values.empty() ? std::nullopt : std::optional<std::string>(values.back());
        }
        EXPECT_TRUE(values.empty()) << key;
        return std::nullopt;
    }

    static std::string testName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }
};

} // namespace kxtest
