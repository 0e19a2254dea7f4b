/*
 * Checks the log line's form, base name[line] -> message, both through the function and through
 * the macro that supplies the place itself.
 */
#include "discovery/LogLine.h"

#include <gtest/gtest.h>

namespace {

TEST(LogLine, PrefixCarriesTheSourceBaseNameAndLine) {
    // The base name is what follows the last slash of either kind, so "dir/" gives an empty name.
    const struct {
        const char* path;
        const char* baseName;
    } cases[] = {
        {"SystemInfoFetch.cpp", "SystemInfoFetch.cpp"},
        {"C:\\src\\kx\\discovery\\SystemInfoFetch.cpp", "SystemInfoFetch.cpp"},
        {"/home/build/kx/discovery/SystemInfoFetch.cpp", "SystemInfoFetch.cpp"},
        {"C:\\src/kx\\mixed/SystemInfoFetch.cpp", "SystemInfoFetch.cpp"},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::sourceBaseName(c.path), c.baseName) << c.path;
    }
    EXPECT_EQ(kx::formatLogLine("/a/b/Fetch.cpp", 42, "KX Discovery library load failed."),
              "Fetch.cpp[42] -> KX Discovery library load failed.");
}

TEST(LogLine, MacroRecordsTheStatementsOwnLine) {
    // The macro must stay on the very next line, or the expected number no longer fits.
    const unsigned long expectedLine = __LINE__ + 1;
    const std::string line = KX_LOG_LINE("message");
    EXPECT_EQ(line, "LogLineTest.cpp[" + std::to_string(expectedLine) + "] -> message");
}

} // namespace
