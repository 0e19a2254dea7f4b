#include "tools/kxquery/image/MissingImports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kxquery::ImportPlace;

const std::string kNowhere = ", which is neither beside it nor on the DLL search path";
const std::string kOutsideSafeSearch =
    ", which lies only in the current folder or on PATH: the provider and kxquery load a "
    "library's imports from its own folder, the program's folder and the system folder, never "
    "from the current folder or PATH";

// Each import of a provider with the place a lookup gives it, and the lines kxquery prints.
TEST(MissingImports, NamesEachImportTheLoaderCannotFindInTableOrder) {
    const std::map<std::string, ImportPlace> places{
        {"KERNEL32.dll", ImportPlace::OnSearchPath},
        {"libstdc++-6.dll", ImportPlace::OnSearchPath},
        {"HostServices.dll", ImportPlace::Nowhere},
        {"HostFramework.dll", ImportPlace::OutsideSafeSearch},
        {"Zlib1.dll", ImportPlace::Nowhere},
        {"KXGone.dll", ImportPlace::OutsideSafeSearch},
    };
    const auto placeOf = [&places](const std::string& import) { return places.at(import); };
    const struct {
        const char* name;
        std::vector<std::string> imports;
        std::vector<std::string> lines;
    } cases[] = {
        {"all found", {"KERNEL32.dll", "libstdc++-6.dll"}, {}},
        {"nothing imported", {}, {}},
        {"one nowhere",
         {"KERNEL32.dll", "HostServices.dll"},
         {"KXProvider.dll imports HostServices.dll" + kNowhere}},
        {"one only where the load does not look",
         {"KERNEL32.dll", "KXGone.dll"},
         {"KXProvider.dll imports KXGone.dll" + kOutsideSafeSearch}},
        {"several, in table order",
         {"Zlib1.dll", "KERNEL32.dll", "HostFramework.dll", "HostServices.dll"},
         {"KXProvider.dll imports Zlib1.dll" + kNowhere,
          "KXProvider.dll imports HostFramework.dll" + kOutsideSafeSearch,
          "KXProvider.dll imports HostServices.dll" + kNowhere}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kxquery::missingImportLines("KXProvider.dll", c.imports, placeOf), c.lines);
    }
}

// An import table that could not be read gives no verdict, and the lookup is never asked.
TEST(MissingImports, AnUnreadableImportTableGivesNoLines) {
    int asked = 0;
    const auto placeOf = [&asked](const std::string&) {
        ++asked;
        // Answers Nowhere so that a lookup made by mistake would also produce a line, not just
        // raise the count.
        return ImportPlace::Nowhere;
    };
    // nullopt stands for a table that could not be read, as opposed to the empty list of a DLL
    // that imports nothing; both give no lines.
    EXPECT_TRUE(kxquery::missingImportLines("KXFwScan.dll", std::nullopt, placeOf).empty());
    EXPECT_EQ(asked, 0);
}

// The system maps API set names through its schema: never a file to look for.
TEST(MissingImports, ApiSetNamesAreNeverLookedUpOrNamed) {
    // The prefix counts only at the start of the name and in any case, so "my-api-ms-win.dll" is
    // an ordinary file. "api-m" and the empty name are shorter than the prefix and must be handled
    // without reading past their end.
    const struct {
        const char* import;
        bool apiSet;
    } cases[] = {
        {"api-ms-win-crt-runtime-l1-1-0.dll", true},
        {"API-MS-WIN-CORE-SYNCH-L1-2-0.DLL", true},
        {"ext-ms-win-ntuser-window-l1-1-0.dll", true},
        {"api-ms.dll", false},
        {"apims-win.dll", false},
        {"my-api-ms-win.dll", false},
        {"api-m", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.import);
        EXPECT_EQ(kxquery::isApiSetName(c.import), c.apiSet);
        const auto lines =
            kxquery::missingImportLines("KXProvider.dll", std::vector<std::string>{c.import},
                                        [](const std::string&) { return ImportPlace::Nowhere; });
        // The lookup finds nothing, so an ordinary name gives exactly one line, the empty one
        // included, and an API set name gives none.
        EXPECT_EQ(lines.size(), c.apiSet ? 0u : 1u);
    }
}

} // namespace
