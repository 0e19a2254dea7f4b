#include "tools/kxquery/report/ReportJson.h"
#include "tools/kxquery/report/Sha256.h"

#include "provider/RecordBytes.h"
#include "tests/support/RecordBuilder.h"
#include "tools/kxquery/Failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kxtest::Field;
using kxtest::RecordBuilder;

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// FIPS 180-4's examples, and the lengths at which the padding needs a second block.
TEST(Sha256, GivesTheStandardsDigests) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(kxquery::sha256Hex(bytesOf(c.input)), c.digest);
    }
}

kxquery::ReportDocument reportWith(const kx::KxSystemInfo& record, std::uint32_t result) {
    kxquery::ReportDocument report;
    report.record = kxquery::RecordPart{result, record};
    report.discovery.problem = "GetUpdKxInfo failed with error code 7";
    return report;
}

std::string written(const kxquery::ReportDocument& report) {
    std::ostringstream text;
    kxquery::writeReportJson(report, text);
    return text.str();
}

// What a reader of the report refuses, in its words.
std::string refusal(const std::string& text) {
    try {
        kxquery::recordOfReport(text, "r.json");
    } catch (const kxquery::Failure& failure) {
        return failure.what();
    }
    return "taken";
}

TEST(ReportJson, ARecordWrittenIsTheRecordReadBack) {
    const kx::KxSystemInfo record =
        RecordBuilder().setText(Field::SystemManufacturer, "Caf\xc3\xa9 \"Quoted\"").record();
    const kx::KxSystemInfo read = kxquery::recordOfReport(written(reportWith(record, 0)), "r");
    EXPECT_EQ(std::memcmp(&read, &record, sizeof record), 0);
}

TEST(ReportJson, AReportWithoutARecordToReplayIsRefusedWithItsReason) {
    kxquery::ReportDocument noRecord;
    noRecord.discovery.problem = "cannot load the discovery library C:\\KX\\KXFwScan.dll";
    const std::string whole = written(reportWith(RecordBuilder().record(), 0));
    const std::string hex = "\"hex\": \"";
    const struct {
        const char* name;
        std::string text;
        std::string words;
    } cases[] = {
        {"no record", written(noRecord),
         "r.json: the report holds no record: its discovery library never filled one (cannot "
         "load the discovery library C:\\KX\\KXFwScan.dll)"},
        {"an error code", written(reportWith(RecordBuilder().record(), 7)),
         "r.json: the report holds no record to replay: GetUpdKxInfo failed with error code 7, "
         "so the provider would have used none"},
        {"cut short", whole.substr(0, whole.size() / 2), "r.json: neither a record of 448 bytes"},
        {"a digit too few", std::string(whole).erase(whole.find(hex) + hex.size(), 1),
         "r.json: the report's record is damaged"},
        {"an upper-case digit", std::string(whole).replace(whole.find(hex) + hex.size(), 1, "C"),
         "r.json: the report's record is damaged"},
        {"other JSON", "{\"fields\": []}", "r.json: JSON, but no kxquery report"},
        {"another version",
         std::string(whole).replace(whole.find("\"reportVersion\": 1"), 18, "\"reportVersion\": 2"),
         "r.json: a kxquery report of version 2, and this kxquery reads version 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.text).substr(0, c.words.size()), c.words);
    }
}

// The reason comes from the file, which anyone may have edited: its first line only, escaped.
TEST(ReportJson, TheReasonARecordIsMissingIsOneLineWithNothingForATerminal) {
    kxquery::ReportDocument report;
    report.discovery.problem = "cannot load \x1b[31mit\nKXFwScan.dll imports KXGone.dll";
    EXPECT_EQ(refusal(written(report)),
              "r.json: the report holds no record: its discovery library never filled one "
              "(cannot load \\x1b[31mit)");
}

TEST(ReportJson, OnlyTextThatOpensAnObjectIsTakenForAReport) {
    EXPECT_TRUE(kxquery::looksLikeReport(" \r\n\t{"));
    EXPECT_FALSE(kxquery::looksLikeReport(""));
    EXPECT_FALSE(kxquery::looksLikeReport("  [{}]"));
}

} // namespace
