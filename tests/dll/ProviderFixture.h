#pragma once

#include "ProviderHarness.h"
#include "discovery/KXDiscovery.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tests/support/ScopedEnvironment.h"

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
    // go through several failure cases in turn call it between them.
    void resetSurroundings() {
        hostservices::setLogEcho(false);
        hostservices::setLoggerThrows(false);
        hostservices::takeLogLines();
        hostservices::setSetting(kx::kBinPathSetting, standInFolder());
        recordFile_.clear();
        result_.clear();
    }

    // The stand-in's variables are put back as they were by their owners.
    void TearDown() override {
        EXPECT_FALSE(discoveryLibraryLoaded()) << "KXFwScan.dll is still loaded";
        hostservices::setLoggerThrows(false);
    }

public:
    // The stand-in discovery library will hand out exactly these bytes.
    void serveRecord(const RecordBuilder& builder) { serveRecordBytes(recordBytes(builder)); }

    void serveRecordBytes(const std::string& bytes) {
        const std::string path = scratchFolder() + testName() + ".record";
        writeFile(path, bytes);
        serveRecordFile(path);
    }

    void serveRecordFile(const std::string& path) { recordFile_.set(path); }

    // The stand-in's GetUpdKxInfo will return this, given as a signed decimal.
    void serveResult(const std::string& code) { result_.set(code); }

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

private:
    ScopedEnvironment recordFile_{KXFWSCAN_RECORD_VARIABLE};
    ScopedEnvironment result_{KXFWSCAN_RESULT_VARIABLE};
};

} // namespace kxtest
