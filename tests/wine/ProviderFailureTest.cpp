/*
 * Takes the provider through the ways a query can fail, from a missing setting to a record of the
 * wrong length, and checks the result, the caller's list, the log, the error mode and the
 * library's release. Each road in the table sets up one failure and returns the message to expect.
 * Two tests walk that table, one with a normal logger and one with a logger that throws. Both call
 * resetSurroundings before each prepare, because a road changes only what it needs and relies on
 * the defaults for the rest.
 */
#include "ProviderFixture.h"

#include <functional>

namespace kxtest {
namespace {

// Messages are compared whole, so these prefixes must match the provider's text to the character,
// spaces around the colons included.
const char kLoadFailed[] = "KX Discovery library load failed. Cause: ";
const char kEntryFailed[] = "Failed getting values from GetUpdKxInfo. Error code : ";

std::string loaderError(const std::string& path, unsigned code) {
    return std::string(kLoadFailed) + "LoadLibrary(" + path +
           ") Failed. errorCode: " + std::to_string(code);
}

// A folder holding a KXFwScan.dll that is not a library at all.
std::string notALibraryFolder() {
    // More than one test asks for this folder, so it may already exist; the result of
    // CreateDirectoryA is not needed for that case.
    const std::string folder = scratchFolder() + "not-a-library\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    writeFile(folder + kx::kDiscoveryLibraryName, "This is a text file, not a library.\r\n");
    return folder;
}

// prepare receives the fixture so that a road can call its public serveRecordBytes; roads that
// need only settings or environment variables ignore it.
struct FailureRoad {
    const char* name;
    // Prepares the road and returns the message expected after the log-line prefix, or the
    // empty text where nothing is to be logged.
    std::function<std::string(ProviderTest&)> prepare;
};

const FailureRoad kFailureRoads[] = {
    {"setting missing",
     [](ProviderTest&) {
         hostservices::clearSetting(kx::kBinPathSetting);
         return std::string();
     }},
    {"library missing",
     [](ProviderTest&) {
         const std::string folder = scratchFolder() + "nowhere\\";
         hostservices::setSetting(kx::kBinPathSetting, folder);
         // 126 is the Windows code ERROR_MOD_NOT_FOUND.
         return loaderError(folder + kx::kDiscoveryLibraryName, 126);
     }},
    {"setting without the trailing backslash",
     [](ProviderTest&) {
         std::string folder = standInFolder();
         // The setting and the file name are joined as they stand, so without the backslash the
         // folder's name runs into the file's and the loader finds nothing.
         folder.pop_back();
         hostservices::setSetting(kx::kBinPathSetting, folder);
         return loaderError(folder + kx::kDiscoveryLibraryName, 126);
     }},
    {"empty setting: the bare file name, found nowhere on the search path",
     [](ProviderTest&) {
         hostservices::setSetting(kx::kBinPathSetting, "");
         return loaderError(kx::kDiscoveryLibraryName, 126);
     }},
    {"file that is not a library",
     [](ProviderTest&) {
         const std::string folder = notALibraryFolder();
         hostservices::setSetting(kx::kBinPathSetting, folder);
         // 193 is ERROR_BAD_EXE_FORMAT: the file was found but is no loadable image.
         return loaderError(folder + kx::kDiscoveryLibraryName, 193);
     }},
    {"library whose own dependency is missing",
     [](ProviderTest&) {
         const std::string folder = fixtureFolder("missing-dependency");
         hostservices::setSetting(kx::kBinPathSetting, folder);
         // The loader gives the same 126 when the library exists but one it depends on does not.
         return loaderError(folder + kx::kDiscoveryLibraryName, 126);
     }},
    {"library without the entry point",
     [](ProviderTest&) {
         hostservices::setSetting(kx::kBinPathSetting, fixtureFolder("no-entry"));
         return std::string(kLoadFailed) + "missing GetUpdKxInfo symbol";
     }},
    {"entry point returns 5",
     [](ProviderTest&) {
         // The library setting stays as resetSurroundings left it, so the load succeeds and only
         // the call fails.
         setEnvironment("KXFWSCAN_RESULT", "5");
         return std::string(kEntryFailed) + "5";
     }},
    {"entry point returns -1",
     [](ProviderTest&) {
         setEnvironment("KXFWSCAN_RESULT", "-1");
         // The code is logged as an unsigned 32-bit number, so -1 reads 4294967295, which is 2^32
         // - 1.
         return std::string(kEntryFailed) + "4294967295";
     }},
    {"entry point returns 0x80000000",
     [](ProviderTest&) {
         setEnvironment("KXFWSCAN_RESULT", "-2147483648");
         return std::string(kEntryFailed) + "2147483648";
     }},
    {"record file missing",
     [](ProviderTest&) {
         setEnvironment("KXFWSCAN_RECORD", scratchFolder() + "no-such.record");
         return std::string(kEntryFailed) + "2";
     }},
    {"record file one byte short",
     [](ProviderTest& test) {
         // Dropping the first byte leaves the record one short. This road and the next expect the
         // same code, 24 (ERROR_BAD_LENGTH), so the size has to match exactly.
         test.serveRecordBytes(recordBytes(RecordBuilder()).substr(1));
         return std::string(kEntryFailed) + "24";
     }},
    {"record file one byte long",
     [](ProviderTest& test) {
         test.serveRecordBytes(recordBytes(RecordBuilder()) + '\0');
         return std::string(kEntryFailed) + "24";
     }},
};

using ProviderFailures = ProviderTest;

// A failed ASSERT leaves only this function, so front() is not reached on an empty list and the
// caller goes on with its next key.
void expectOneLogLine(const std::vector<std::string>& lines, const std::string& message) {
    ASSERT_EQ(lines.size(), 1u);
    const LogLineParts parts = splitLogLine(lines.front());
    EXPECT_EQ(parts.sourceName, "SystemInfoFetch.cpp") << lines.front();
    EXPECT_FALSE(parts.sourceLine.empty()) << lines.front();
    // Digits are required but no particular number, so edits that move the logging statement do
    // not break the test.
    EXPECT_EQ(parts.sourceLine.find_first_not_of("0123456789"), std::string::npos) << lines.front();
    EXPECT_EQ(parts.message, message) << lines.front();
}

TEST_F(ProviderFailures, EachRoadGivesFalseLeavesTheListAndLogsItsCause) {
    // Differs from the default mode of 0, so a provider that cleared the mode instead of restoring
    // it would be noticed.
    const UINT hostErrorMode = SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
    const UINT originalErrorMode = SetErrorMode(hostErrorMode);
    for (const FailureRoad& road : kFailureRoads) {
        SCOPED_TRACE(road.name);
        resetSurroundings();
        const std::string message = road.prepare(*this);
        // Empty and unknown keys must log the same cause as real ones: the load is tried whatever
        // the key.
        for (const std::string key :
             {"KX_System.FWVersion", "KX_System.Firmware.LOCL.Flags", "", "no such key"}) {
            std::vector<std::string> values = {"kept"};
            EXPECT_FALSE(provider().getValue(key, values)) << key;
            EXPECT_EQ(values, std::vector<std::string>{"kept"});
            EXPECT_EQ(GetErrorMode(), hostErrorMode);
            EXPECT_EQ(GetThreadErrorMode(), 0u);
            EXPECT_FALSE(discoveryLibraryLoaded());
            // Taking the lines also empties the log, so each key is judged by its own line alone.
            const std::vector<std::string> lines = hostservices::takeLogLines();
            if (message.empty()) {
                EXPECT_TRUE(lines.empty());
            } else {
                expectOneLogLine(lines, message);
            }
        }
    }
    SetErrorMode(originalErrorMode);
}

TEST_F(ProviderFailures, SettingMissingLoadsNothing) {
    // The stand-in counts its loads in this variable.
    const auto loads = [] {
        char count[16] = {};
        GetEnvironmentVariableA("KXFWSCAN_LOADS", count, sizeof count);
        return std::string(count);
    };
    // Starting from "0" tells a counter that was not touched from an unset variable, which would
    // read as empty text.
    setEnvironment("KXFWSCAN_LOADS", "0");
    hostservices::clearSetting(kx::kBinPathSetting);
    EXPECT_EQ(query("KX_System.FWVersion"), std::nullopt);
    EXPECT_EQ(loads(), "0");

    // The counterpart that proves the counter works: with the setting back, one query makes
    // exactly one load.
    hostservices::setSetting(kx::kBinPathSetting, standInFolder());
    EXPECT_EQ(query("KX_System.FWVersion"), "12.0.1045.3");
    EXPECT_EQ(loads(), "1");
    clearEnvironment("KXFWSCAN_LOADS");
}

TEST_F(ProviderFailures, TheErrorModeIsRestoredAfterASuccessfulLoadToo) {
    const UINT original = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_TRUE(query("KX_System.FWSize").has_value());
    EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
    SetErrorMode(original);
}

TEST_F(ProviderFailures, ALoggerExceptionReachesTheHostAfterTheLibraryIsReleased) {
    for (const FailureRoad& road : kFailureRoads) {
        SCOPED_TRACE(road.name);
        resetSurroundings();
        // A road that logs nothing gives the logger no occasion to throw, so it is skipped; the
        // next reset undoes its preparation.
        if (road.prepare(*this).empty()) {
            continue;
        }
        hostservices::setLoggerThrows(true);
        std::vector<std::string> values;
        EXPECT_THROW(provider().getValue("KX_System.FWVersion", values),
                     hostservices::LoggerFailure);
        EXPECT_TRUE(values.empty());
        EXPECT_FALSE(discoveryLibraryLoaded());
        hostservices::setLoggerThrows(false);
    }
}

} // namespace
} // namespace kxtest
