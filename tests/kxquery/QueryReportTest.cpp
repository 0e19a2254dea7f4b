// What kxquery makes of the provider's answers and log lines before it prints them: the
// KEY=VALUE text, the suggestion for a misspelt key, and the one diagnosis for a broken
// discovery chain.

#include "tools/kxquery/console/OutputStyle.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/query/ValueReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string_view>

namespace {

using kxquery::Answer;

TEST(PlainValues, AreByteExactForScriptsAndEscapedOnAConsole) {
    // The first value holds a byte above ASCII, an escape sequence, a line break and a backslash.
    // Escaped, the line break becomes \x0a, so the answer stays on one line, and the backslash
    // becomes \x5c, so that a literal \x1b in a value cannot be mistaken for an escaped byte.
    const std::vector<Answer> answers = {{"KX_System.SystemManufacturer", "Caf\xe9\x1b[31m\n\\"},
                                         {"KX_System.FWVersion", "1.2.3.4"}};
    const struct {
        bool escaped;
        const char* text;
    } cases[] = {
        {false, "KX_System.SystemManufacturer=Caf\xe9\x1b[31m\n\\\nKX_System.FWVersion=1.2.3.4\n"},
        {true, "KX_System.SystemManufacturer=Caf\\xe9\\x1b[31m\\x0a\\x5c\n"
               "KX_System.FWVersion=1.2.3.4\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        kxquery::writePlain(answers, c.escaped, out, err);
        EXPECT_EQ(out.str(), c.text);
        EXPECT_EQ(err.str(), "");
    }
}

TEST(PlainValues, EscapeOnAConsoleOnlyAndColourWhereItShows) {
    // Escaping follows the console flag alone; colour needs a console that takes escape sequences,
    // no JSON and no --no-color. The last row sets the second flag without the first, and neither
    // result may follow from it.
    const struct {
        kxquery::StandardOutput output;
        bool json;
        bool noColour;
        bool escape;
        bool colour;
    } cases[] = {
        {{false, false}, false, false, false, false}, // a pipe or a file: bytes as they are
        {{true, true}, false, false, true, true},
        {{true, false}, false, false, true, false}, // a console without escape sequences
        {{true, true}, true, false, true, false},   // JSON is never coloured
        {{true, true}, false, true, true, false},   // --no-color
        {{false, true}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const kxquery::OutputStyle style = kxquery::outputStyle(c.output, c.json, c.noColour);
        EXPECT_EQ(style.escapeValues, c.escape) << c.output.console << c.json << c.noColour;
        EXPECT_EQ(style.colour, c.colour) << c.output.console << c.json << c.noColour;
    }
}

// NO_COLOR turns colour off when it holds any text, as --no-color does; set but empty, it
// does not.
TEST(PlainValues, NoColorOrAnEmptyNoColorVariableDecideColour) {
    const struct {
        bool flag;
        std::optional<std::string_view> variable;
        bool off;
    } cases[] = {
        {false, std::nullopt, false}, {false, "", false},         {false, "1", true},
        {false, "0", true},           {true, std::nullopt, true}, {true, "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxquery::colourTurnedOff(c.flag, c.variable), c.off)
            << c.flag << " " << (c.variable ? std::string(*c.variable) : "unset");
    }
}

// The document of a query: each key once, where it was first asked, in valid UTF-8.
TEST(JsonValues, EachKeyOnceWhereItWasFirstAskedInValidUtf8) {
    const std::vector<Answer> answers = {{"KX_System.FWVersion", "12.0"},
                                         {"Caf\xe9", std::nullopt},
                                         {"KX_System.OEMId", "a\"b\xff"},
                                         {"KX_System.FWVersion", "12.0"}};
    std::ostringstream out;
    std::ostringstream err;
    kxquery::writeJson(answers, out, err);
    EXPECT_EQ(out.str(), "{\n"
                         "  \"KX_System.FWVersion\": \"12.0\",\n"
                         "  \"Caf\xef\xbf\xbd\": null,\n"
                         "  \"KX_System.OEMId\": \"a\\\"b\xef\xbf\xbd\"\n"
                         "}\n");
}

// The document a failed query leaves on standard output: the reason, and each key once, null.
TEST(JsonValues, AFailedQueryIsOneDocumentWithItsReason) {
    // The repeated key must come out once, at its first place, since parsers differ on a JSON
    // object that has the same name twice. The lone byte \xe9 is not valid UTF-8, so it is written
    // as U+FFFD, the bytes ef bf bd.
    const std::vector<std::string> keys = {"KX_System.FWVersion", "Caf\xe9", "KX_System.FWVersion"};
    // A failure without a log line leaves "logLine" out altogether, as in the second case, rather
    // than writing null. Message lines stay separate array elements, and a backslash is doubled as
    // JSON requires.
    const struct {
        kxquery::QueryFailure failure;
        const char* text;
    } cases[] = {
        {{{"every key failed the same way: the provider cannot load the discovery library",
           "KXFwScan.dll imports KXGone.dll, which is neither beside it nor on the DLL search "
           "path"},
          "SystemInfoFetch.cpp[40] -> KX Discovery library load failed."},
         "{\n"
         "  \"failure\": {\n"
         "    \"message\": [\n"
         "      \"every key failed the same way: the provider cannot load the discovery "
         "library\",\n"
         "      \"KXFwScan.dll imports KXGone.dll, which is neither beside it nor on the DLL "
         "search path\"\n"
         "    ],\n"
         "    \"logLine\": \"SystemInfoFetch.cpp[40] -> KX Discovery library load failed.\"\n"
         "  },\n"
         "  \"values\": {\n"
         "    \"KX_System.FWVersion\": null,\n"
         "    \"Caf\xef\xbf\xbd\": null\n"
         "  }\n"
         "}\n"},
        {{{"cannot load the provider C:\\KX\xe9.dll"}, std::nullopt},
         "{\n"
         "  \"failure\": {\n"
         "    \"message\": [\n"
         "      \"cannot load the provider C:\\\\KX\xef\xbf\xbd.dll\"\n"
         "    ]\n"
         "  },\n"
         "  \"values\": {\n"
         "    \"KX_System.FWVersion\": null,\n"
         "    \"Caf\xef\xbf\xbd\": null\n"
         "  }\n"
         "}\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        kxquery::writeFailureJson(keys, c.failure, out);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(UnansweredKeys, AreNamedWithTheKnownKeyTheyWereProbablyMeantToBe) {
    // The limit lies at two edits: the swapped letters in Sytsem count as two changes and still
    // get a suggestion, while FWVers lacks three letters and gets none. MDOD differs from both
    // MDMV and WCOD in two letters, so the order of the catalogue settles it. A key that is itself
    // in the catalogue is reported without a suggestion.
    const std::vector<Answer> answers = {
        {"KX_System.FwVersion", std::nullopt},           // case
        {"KX_System.FWVersio", std::nullopt},            // one removed
        {"KX_Sytsem.FWVersion", std::nullopt},           // two changed
        {"KX_System.Firmware.LOCL.FwVr", std::nullopt},  // one removed in a component key
        {"KX_System.Nothing", std::nullopt},             // too far from every key
        {"KX_System.FWVers", std::nullopt},              // three removed: too far
        {"KX_System.Firmware.MDOD.Flags", std::nullopt}, // as close to MDMV as to WCOD: the first
        {"KX_System.Firmware.MDMV.Flags", std::nullopt}, // known: the record has no such entry
    };
    std::ostringstream out;
    std::ostringstream err;
    // The messages go to err, one for each key in the order asked, which keeps them out of the
    // JSON on the other stream.
    kxquery::writeJson(answers, out, err);
    EXPECT_EQ(err.str(), "kxquery: no value for key \"KX_System.FwVersion\"; did you mean "
                         "\"KX_System.FWVersion\"?\n"
                         "kxquery: no value for key \"KX_System.FWVersio\"; did you mean "
                         "\"KX_System.FWVersion\"?\n"
                         "kxquery: no value for key \"KX_Sytsem.FWVersion\"; did you mean "
                         "\"KX_System.FWVersion\"?\n"
                         "kxquery: no value for key \"KX_System.Firmware.LOCL.FwVr\"; did you mean "
                         "\"KX_System.Firmware.LOCL.FwVer\"?\n"
                         "kxquery: no value for key \"KX_System.Nothing\"\n"
                         "kxquery: no value for key \"KX_System.FWVers\"\n"
                         "kxquery: no value for key \"KX_System.Firmware.MDOD.Flags\"; did you "
                         "mean \"KX_System.Firmware.MDMV.Flags\"?\n"
                         "kxquery: no value for key \"KX_System.Firmware.MDMV.Flags\"\n");
}

TEST(UnansweredKeys, ACaseMistakeBeatsAnyEdit) {
    // Eight letters differ in case here, far beyond the two edits allowed, so the match has to
    // come from a comparison that ignores case and not from counting edits.
    EXPECT_EQ(kxquery::closestKey("KX_SYSTEM.FWSIZE"), "KX_System.FWSize");
    // A key that is spelt right gets no suggestion, although it is at distance zero from itself.
    EXPECT_EQ(kxquery::closestKey("KX_System.FWSize"), std::nullopt);
    EXPECT_EQ(kxquery::closestKey(""), std::nullopt);
}

// The diagnosis is chosen from the wording of lines like these three. The first and the last end
// in a number, but only the load failure's, 126, comes back as loadError.
const std::string kLoadFailed = "SystemInfoFetch.cpp[40] -> KX Discovery library load failed. "
                                "Cause: LoadLibrary(C:\\KX\\KXFwScan.dll) Failed. errorCode: 126";
const std::string kNoEntry = "SystemInfoFetch.cpp[47] -> KX Discovery library load failed. "
                             "Cause: missing GetUpdKxInfo symbol";
const std::string kFillFailed =
    "SystemInfoFetch.cpp[53] -> Failed getting values from GetUpdKxInfo. Error code : 24";

TEST(DiscoveryDiagnosis, EveryKeyFailingWithTheSameLineIsOneDiagnosis) {
    const struct {
        std::string line;
        const char* meaning;
        const char* check;
        std::optional<unsigned long> loadError;
    } cases[] = {
        {kLoadFailed, "cannot load the discovery library", "ends with a backslash", 126ul},
        {kNoEntry, "exports no GetUpdKxInfo", "the folder of the real one", std::nullopt},
        {kFillFailed, "could not fill the record", "the record file", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each pair is one key's query: whether it was answered, then the log lines it left. Three
        // unanswered queries with an identical line fold into one failure.
        const auto failure =
            kxquery::discoveryFailure({{false, {c.line}}, {false, {c.line}}, {false, {c.line}}});
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->logLine, c.line);
        // Meaning and check are searched for a fragment, which leaves the rest of their wording
        // free; the log line and the error code must match exactly.
        EXPECT_NE(failure->meaning.find(c.meaning), std::string::npos) << failure->meaning;
        EXPECT_NE(failure->check.find(c.check), std::string::npos) << failure->check;
        EXPECT_EQ(failure->loadError, c.loadError);
    }
}

TEST(DiscoveryDiagnosis, IsNoDiagnosisWhereKeysFailedDifferently) {
    // A diagnosis needs at least one query, none of them answered, and the same known line from
    // all. Each row misses at least one of these. The empty list is here because a test that all
    // queries failed holds for no queries at all.
    const std::vector<std::vector<kxquery::QueryLog>> cases = {
        {{true, {}}, {false, {}}},                       // a key without a value
        {{false, {}}, {false, {}}},                      // no key known, nothing logged
        {{true, {kLoadFailed}}, {false, {kLoadFailed}}}, // one key answered
        {{false, {kLoadFailed}}, {false, {kFillFailed}}},
        {{false, {kLoadFailed}}, {false, {}}},
        {{false, {"SystemInfoFetch.cpp[9] -> another line"}}},
        {},
    };
    for (const auto& queries : cases) {
        EXPECT_FALSE(kxquery::discoveryFailure(queries).has_value()) << queries.size();
    }
}

TEST(DiscoveryDiagnosis, WarnsOfABinPathTheProviderWillMisread) {
    const struct {
        const char* binPath;
        std::optional<std::string> warning;
    } cases[] = {
        {"C:\\KX\\", std::nullopt},
        {"C:/kx/", std::nullopt},
        {"\\\\server\\kx\\", std::nullopt},
        {"\\??\\Z:\\KX\\", std::nullopt},
        {"C:\\KX", "the bin path does not end with a backslash: the provider loads "
                   "\"C:\\KXKXFwScan.dll\""},
        {"", "the bin path is empty: the provider loads KXFwScan.dll by the system's safe search "
             "order, from the program's folder, the system folder or a folder the host added, "
             "never from the current folder or PATH"},
        {".\\", "the bin path \".\\\" is not a full path: the provider never resolves it against "
                "the current folder, and the load fails; give the folder with its drive, such as "
                "C:\\Program Files\\KX\\"},
        {"sub/", "the bin path \"sub/\" is not a full path: the provider never resolves it against "
                 "the current folder, and the load fails; give the folder with its drive, such as "
                 "C:\\Program Files\\KX\\"},
        {"C:KX\\", "the bin path \"C:KX\\\" is not a full path: the provider never resolves it "
                   "against the current folder, and the load fails; give the folder with its "
                   "drive, such as C:\\Program Files\\KX\\"},
        {"\\KX\\", "the bin path names no drive: the provider loads \"\\KX\\KXFwScan.dll\" from "
                   "the drive of the current folder; give the folder with its drive"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxquery::binPathWarning(c.binPath, "KXFwScan.dll"), c.warning) << c.binPath;
    }
}

} // namespace
