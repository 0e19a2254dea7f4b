// kxquery.schema.json against the tables and the record it describes, and the kxquery manual's
// pointer to it. The Python tests validate kxquery's real output against the schema; these
// hold what one output cannot show: every status word, and the record's bounds.

#include "provider/interface/KxSystemInfo.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/record/EntryStatus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string fileText(const char* path) {
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    EXPECT_NE(file, nullptr) << path;
    std::string text;
    char block[4096];
    for (std::size_t length = 0;
         file && (length = std::fread(block, 1, sizeof block, file.get())) > 0;) {
        text.append(block, length);
    }
    return text;
}

nlohmann::json schemaDefinitions() {
    return nlohmann::json::parse(fileText(KX_JSON_SCHEMA_FILE)).at("$defs");
}

TEST(JsonSchemaFile, ListsEveryEntryStatusInTheTablesOrder) {
    const std::vector<std::string> names(std::begin(kxquery::kEntryStatusNames),
                                         std::end(kxquery::kEntryStatusNames));
    const nlohmann::json listed = schemaDefinitions().at("entry").at("properties").at("status");
    EXPECT_EQ(listed.at("enum").get<std::vector<std::string>>(), names);
}

TEST(JsonSchemaFile, BoundsOffsetsWidthsAndEntriesByTheRecord) {
    const nlohmann::json definitions = schemaDefinitions();
    EXPECT_EQ(definitions.at("offset").at("maximum"), sizeof(kx::KxSystemInfo) - 1);
    EXPECT_EQ(definitions.at("field").at("properties").at("width").at("maximum"),
              sizeof(kx::KxSystemInfo));
    EXPECT_EQ(definitions.at("entryIndex").at("maximum"), kx::kComponentCount - 1);
}

TEST(JsonSchemaFile, TheKxqueryManualNamesIt) {
    EXPECT_NE(fileText(KX_KXQUERY_MANUAL_FILE).find("`tools/kxquery/kxquery.schema.json`"),
              std::string::npos);
}

} // namespace
