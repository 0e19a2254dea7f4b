/*
 * Runs the provider through one table of failures and holds every entry to the same outcome: no
 * answer, an untouched list, no discovery library left loaded and the error modes as they were.
 * Each entry's prepare function sets the failure up and returns the message to expect, with the
 * empty text marking a query that logs nothing. Several tests walk the table in the same order:
 * resetSurroundings, prepare, query, then a look at the log. An entry added to it must therefore
 * hold under all of those tests, and its prepare must work when run again. The remaining tests
 * cover error modes, load counts and an exception from the logger.
 */
#include "LoggingSource.h"
#include "ProviderFixture.h"
#include "common/ScopedThreadErrorMode.h"
#include "tests/support/ScopedErrorMode.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {
namespace {

// Shared by failures of LoadLibrary and by the missing entry point, which adds its own text in
// place of a path and code.
const char kLoadFailed[] = "KX Discovery library load failed. Cause: ";
const char kEntryFailed[] = "Failed getting values from GetUpdKxInfo. Error code : ";

// The path is the bin path setting with the library name joined straight on, so an empty setting
// gives "LoadLibrary(KXFwScan.dll) Failed. errorCode: 126".
std::string loaderError(const std::string& path, unsigned code) {
    return std::string(kLoadFailed) + "LoadLibrary(" + path +
           ") Failed. errorCode: " + std::to_string(code);
}

// A folder holding a KXFwScan.dll that is not a library at all.
std::string notALibraryFolder() {
    const std::string folder = scratchFolder() + "not-a-library\\";
    // The result goes unchecked because the folder already exists once another test has prepared
    // this case. If the folder could not be made at all, writeFile throws.
    CreateDirectoryA(folder.c_str(), nullptr);
    writeFile(folder + kx::kDiscoveryLibraryName, "This is a text file, not a library.\r\n");
    return folder;
}

// A folder holding a folder named KXFwScan.dll.
std::string folderNamedLikeTheLibrary() {
    const std::string folder = scratchFolder() + "folder-named-library\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + kx::kDiscoveryLibraryName).c_str(), nullptr);
    return folder;
}

// Prints the code with its sign, while the provider logs it as unsigned. This serves results from
// zero up; the entries for negative results spell out the logged number, such as 4294967295 for
// -1.
std::string entryFailed(long code) {
    return std::string(kEntryFailed) + std::to_string(code);
}

// One way for a query to fail. Several tests prepare the same entry, some more than once, so
// prepare must not use up what it captured.
struct FailureCase {
    const char* name;
    // Prepares the failure and returns the message expected after the log-line prefix, or the
    // empty text where nothing is to be logged.
    std::function<std::string(ProviderTest&)> prepare;
};

// The setting names the folder given, and the load of the discovery library there fails with
// the system's error code.
FailureCase loadFails(const char* name, unsigned code, std::function<std::string()> folder) {
    // The folder is made inside the lambda, when a test prepares the case, and not while the table
    // is being built before main. One call supplies both the setting and the expected path, so the
    // two cannot differ.
    return {name, [code, folder = std::move(folder)](ProviderTest&) {
                const std::string binPath = folder();
                hostservices::setSetting(kx::kBinPathSetting, binPath);
                return loaderError(binPath + kx::kDiscoveryLibraryName, code);
            }};
}

// The library loads, and what the stand-in is told to serve makes the query fail with the
// message given.
FailureCase queryFails(const char* name, std::string message,
                       std::function<void(ProviderTest&)> serve) {
    // The lambda is not mutable, so returning message copies it and the next preparation finds it
    // whole.
    return {name, [message = std::move(message), serve = std::move(serve)](ProviderTest& test) {
                serve(test);
                return message;
            }};
}

// The result is passed as text so that entries can also give what is no number or lies out of
// range. It is kept as a bare pointer, so it must outlive the table, as a string literal does.
FailureCase resultFails(const char* name, const char* result, std::string message) {
    return {name, [result, message = std::move(message)](ProviderTest& test) {
                test.serveResult(result);
                return message;
            }};
}

// Ordered by how far the query gets: no setting, no load, no entry point, then an entry point that
// reports an error. The result limits are those of a signed 32-bit number: -2147483648 is served
// as a result, while 2147483648 is refused as a setting.
const FailureCase kFailureCases[] = {
    {"setting missing",
     [](ProviderTest&) {
         hostservices::clearSetting(kx::kBinPathSetting);
         return std::string();
     }},
    loadFails("library missing", 126, [] { return scratchFolder() + "nowhere\\"; }),
    loadFails("setting without the trailing backslash", 126,
              [] {
                  // Without its last backslash the folder's name runs into the file name: "x\"
                  // becomes "x", and the load looks for "xKXFwScan.dll".
                  std::string folder = standInFolder();
                  folder.pop_back();
                  return folder;
              }),
    loadFails("empty setting: the bare file name, found nowhere on the search path", 126,
              [] { return std::string(); }),
    loadFails("file that is not a library", 193, notALibraryFolder),
    loadFails("library whose own dependency is missing", 126,
              [] { return fixtureFolder("missing-dependency"); }),
    loadFails("library whose DllMain fails on process attach", 1114, // ERROR_DLL_INIT_FAILED
              [] { return fixtureFolder("init-fails"); }),
    loadFails("64-bit library in the 32-bit process", 193, // ERROR_BAD_EXE_FORMAT
              [] { return fixtureFolder("x64"); }),
    loadFails("folder in place of the library", 5, // ERROR_ACCESS_DENIED
              folderNamedLikeTheLibrary),
    {"library without the entry point",
     [](ProviderTest&) {
         // The load itself succeeds here, so the message has the load-failure prefix but neither a
         // path nor an error code.
         hostservices::setSetting(kx::kBinPathSetting, fixtureFolder("no-entry"));
         return std::string(kLoadFailed) + "missing GetUpdKxInfo symbol";
     }},
    resultFails("entry point returns 5", "5", entryFailed(5)),
    resultFails("entry point returns -1", "-1", std::string(kEntryFailed) + "4294967295"),
    resultFails("entry point returns 0x80000000", "-2147483648",
                std::string(kEntryFailed) + "2147483648"),
    resultFails("result setting that is not a number", "12x",
                entryFailed(KXFWSCAN_BAD_RESULT_SETTING)),
    resultFails("result setting that is empty", "", entryFailed(KXFWSCAN_BAD_RESULT_SETTING)),
    resultFails("result setting too large for the result", "4294967295",
                entryFailed(KXFWSCAN_BAD_RESULT_SETTING)),
    resultFails("result setting one above the largest result", "2147483648",
                entryFailed(KXFWSCAN_BAD_RESULT_SETTING)),
    resultFails("result setting one below the smallest result", "-2147483649",
                entryFailed(KXFWSCAN_BAD_RESULT_SETTING)),
    queryFails(
        "record file missing", entryFailed(KXFWSCAN_RECORD_FILE_UNREADABLE),
        [](ProviderTest& test) { test.serveRecordFile(scratchFolder() + "no-such.record"); }),
    queryFails(
        "record file one byte short", entryFailed(KXFWSCAN_RECORD_FILE_WRONG_SIZE),
        [](ProviderTest& test) { test.serveRecordBytes(recordBytes(RecordBuilder()).substr(1)); }),
    queryFails(
        "record file one byte long", entryFailed(KXFWSCAN_RECORD_FILE_WRONG_SIZE),
        [](ProviderTest& test) { test.serveRecordBytes(recordBytes(RecordBuilder()) + '\0'); }),
};

using ProviderFailures = ProviderTest;

// The fatal check guards front() against an empty list. It leaves only this helper, so the calling
// test goes on with its next key.
void expectOneLogLine(const std::vector<std::string>& lines, const std::string& message) {
    ASSERT_EQ(lines.size(), 1u);
    const LogLineParts parts = splitLogLine(lines.front());
    EXPECT_EQ(parts.sourceName, "SystemInfoFetch.cpp") << lines.front();
    // Checked apart from the digits, because the search below finds nothing wrong with an empty
    // text. A line of another shape splits into empty parts and fails here too.
    EXPECT_FALSE(parts.sourceLine.empty()) << lines.front();
    EXPECT_EQ(parts.sourceLine.find_first_not_of("0123456789"), std::string::npos) << lines.front();
    EXPECT_EQ(parts.message, message) << lines.front();
}

TEST_F(ProviderFailures, EachFailureGivesFalseLeavesTheListAndLogsItsCause) {
    // Leaves out SEM_FAILCRITICALERRORS, so a provider that left that flag set on the process
    // would be noticed.
    const UINT hostErrorMode = SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
    const ScopedErrorMode processMode(hostErrorMode);
    for (const FailureCase& failure : kFailureCases) {
        SCOPED_TRACE(failure.name);
        resetSurroundings();
        // Prepared once for all four keys: the failure has to last from one query to the next.
        const std::string message = failure.prepare(*this);
        // The empty and the unknown key must log the cause as well: the provider meets the failure
        // whether or not it knows the key.
        for (const std::string key :
             {"KX_System.FWVersion", "KX_System.Firmware.LOCL.Flags", "", "no such key"}) {
            // Starting with a value tells a list left alone from one that was cleared or appended
            // to.
            std::vector<std::string> values = {"kept"};
            EXPECT_FALSE(provider().getValue(key, values)) << key;
            EXPECT_EQ(values, std::vector<std::string>{"kept"});
            EXPECT_EQ(GetErrorMode(), hostErrorMode);
            EXPECT_EQ(GetThreadErrorMode(), 0u);
            EXPECT_FALSE(discoveryLibraryLoaded());
            // Taking the lines also empties the log, so each key is judged on its own query.
            const std::vector<std::string> lines = hostservices::takeLogLines();
            if (message.empty()) {
                EXPECT_TRUE(lines.empty());
            } else {
                expectOneLogLine(lines, message);
            }
        }
    }
}

// A file the test's environment names: the source file that writes the log lines, or the
// table of them that the docs and the package README show (discovery/log-lines.txt).
std::string fileNamedBy(const char* variable) {
    // An unset variable gives a null pointer, from which no string may be built. Throwing makes
    // the test fail rather than pass without having compared anything.
    const char* const path = std::getenv(variable);
    if (path == nullptr) {
        throw std::runtime_error(std::string(variable) + " names no file");
    }
    return path;
}

LoggingSource loggingSource() {
    return LoggingSource(fileNamedBy("KX_LOGGING_SOURCE"));
}

// The log lines of the table, as written there: the second field of each row, between tabs.
std::vector<std::string> tabledLogLines() {
    std::istringstream table(readFile(fileNamedBy("KX_LOG_LINES")));
    std::vector<std::string> lines;
    for (std::string row; std::getline(table, row);) {
        if (row.empty() || row.front() == '#') {
            continue;
        }
        std::istringstream fields(row);
        std::string line;
        // The first read takes the leading field and the second overwrites it, so "a", "b" and "c"
        // between tabs yield "b".
        std::getline(fields, line, '\t');
        std::getline(fields, line, '\t');
        lines.push_back(line);
    }
    return lines;
}

// Support matches log lines by their number: every build must log the line on which the
// statement that wrote the message stands, whatever its compiler makes of a macro argument,
// and the table of log lines that the docs and the package README show lists each line with
// that number.
TEST_F(ProviderFailures, EachLogLineNamesTheLineOfTheStatementThatWroteItAsTheReadmeSays) {
    // Checks three ways: the logged number against the source, the line against the table, and the
    // statements reached against all those in the source.
    const LoggingSource source = loggingSource();
    const std::vector<std::string> tabled = tabledLogLines();
    std::set<unsigned long> reached;
    for (const FailureCase& failure : kFailureCases) {
        SCOPED_TRACE(failure.name);
        resetSurroundings();
        if (failure.prepare(*this).empty()) {
            continue;
        }
        EXPECT_EQ(query("KX_System.FWVersion"), std::nullopt);
        const std::vector<std::string> lines = hostservices::takeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        const LogLineParts parts = splitLogLine(lines.front());
        const auto statement = source.statementWriting(parts.message);
        // Fatal, because statement is dereferenced below. It is also empty when two source lines
        // hold the same literal, so each message needs an opening text of its own.
        ASSERT_TRUE(statement) << "no one logging statement in the source writes " << lines.front();
        EXPECT_EQ(parts.sourceLine, std::to_string(statement->line))
            << lines.front() << "\nwritten by: " << source.text(statement->line);
        reached.insert(statement->line);

        // Only the fixed opening text is compared, as what follows it, such as a path or an error
        // code, differs from case to case. A table line matches when it begins with this text.
        const std::string documented =
            parts.sourceName + "[" + parts.sourceLine + "] -> " + statement->literal;
        EXPECT_TRUE(std::any_of(tabled.begin(), tabled.end(),
                                [&](const std::string& line) {
                                    return line.compare(0, documented.size(), documented) == 0;
                                }))
            << "discovery/log-lines.txt does not list " << documented;
    }
    // Equality works in both directions, so a new logging statement needs a failure case that
    // reaches it.
    EXPECT_EQ(reached, source.statementLines())
        << "a logging statement that no failure case reaches";
}

TEST(LoggingSourceFile, EachLoggingStatementStandsOnALineOfItsOwn) {
    const LoggingSource source = loggingSource();
    // Without this, a source in which no statement was found would pass, as the loop below would
    // have nothing to report.
    EXPECT_FALSE(source.statementLines().empty());
    for (const unsigned long line : source.statementsSpanningLines()) {
        ADD_FAILURE() << "the logging statement on line " << line
                      << " does not stand on one line: " << source.text(line);
    }
}

// The provider suppresses critical-error dialogs for the calling thread while it loads, and
// must give the thread back the mode it had, whatever that was.
TEST_F(ProviderFailures, AQueryGivesTheCallingThreadItsErrorModeBackAndLeavesTheProcessMode) {
    // Differs from both thread modes below, so a mode restored to the wrong place shows up.
    const UINT processMode = SEM_NOGPFAULTERRORBOX;
    const ScopedErrorMode process(processMode);
    // The first mode lacks the critical-error flag and the second has it. Leaving the flag set
    // fails the first, and merely clearing it afterwards fails the second.
    for (const DWORD threadMode :
         {static_cast<DWORD>(SEM_NOOPENFILEERRORBOX),
          static_cast<DWORD>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)}) {
        SCOPED_TRACE("thread error mode " + std::to_string(threadMode));
        const kx::ScopedThreadErrorMode thread(threadMode);
        resetSurroundings();
        EXPECT_EQ(query("KX_System.FWVersion"), "12.0.1045.3");
        EXPECT_EQ(GetThreadErrorMode(), threadMode) << "after an answered query";
        EXPECT_EQ(GetErrorMode(), processMode) << "after an answered query";
        for (const FailureCase& failure : kFailureCases) {
            SCOPED_TRACE(failure.name);
            resetSurroundings();
            // The message is not needed here; only the failure's effect on the modes counts.
            failure.prepare(*this);
            EXPECT_EQ(query("KX_System.FWVersion"), std::nullopt);
            EXPECT_EQ(GetThreadErrorMode(), threadMode);
            EXPECT_EQ(GetErrorMode(), processMode);
            hostservices::takeLogLines();
        }
    }
}

// The library is loaded with critical-error dialogs suppressed on the calling thread, which
// then has its own mode back for the entry point: the stand-in writes down the modes it meets.
TEST_F(ProviderFailures, TheLoadRunsWithoutCriticalErrorDialogsAndTheCallInTheHostsMode) {
    for (const DWORD hostMode : {DWORD{0}, static_cast<DWORD>(SEM_NOOPENFILEERRORBOX)}) {
        SCOPED_TRACE("host thread error mode " + std::to_string(hostMode));
        const kx::ScopedThreadErrorMode thread(hostMode);
        const ScopedEnvironment atLoad(KXFWSCAN_LOAD_ERROR_MODE_VARIABLE, "not recorded");
        const ScopedEnvironment atCall(KXFWSCAN_CALL_ERROR_MODE_VARIABLE, "not recorded");
        ASSERT_EQ(GetThreadErrorMode(), hostMode) << "before the query";
        EXPECT_EQ(query("KX_System.FWVersion"), "12.0.1045.3");
        // The load's mode replaces the host's and is not added to it: with SEM_NOOPENFILEERRORBOX
        // as the host's mode, DllMain must still see 1 and not 32769.
        EXPECT_EQ(atLoad.value(), std::to_string(SEM_FAILCRITICALERRORS)) << "in DllMain";
        EXPECT_EQ(atCall.value(), std::to_string(hostMode)) << "in GetUpdKxInfo";
        EXPECT_EQ(GetThreadErrorMode(), hostMode) << "after the query";
    }
}

TEST_F(ProviderFailures, SettingMissingLoadsNothing) {
    // The stand-in counts its loads in this variable.
    const ScopedEnvironment loads(KXFWSCAN_LOADS_VARIABLE, "0");
    hostservices::clearSetting(kx::kBinPathSetting);
    EXPECT_EQ(query("KX_System.FWVersion"), std::nullopt);
    EXPECT_EQ(loads.value(), "0");

    // Shows that the counter works, without which the zero above would prove nothing. It also
    // holds an answered query to a single load.
    hostservices::setSetting(kx::kBinPathSetting, standInFolder());
    EXPECT_EQ(query("KX_System.FWVersion"), "12.0.1045.3");
    EXPECT_EQ(loads.value(), "1");
}

TEST_F(ProviderFailures, TheErrorModeIsRestoredAfterASuccessfulLoadToo) {
    // Set on the process, not the thread, and without the critical-error flag, so a change that
    // outlives the answered query is seen.
    const ScopedErrorMode processMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_TRUE(query("KX_System.FWSize").has_value());
    EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

TEST_F(ProviderFailures, ALoggerExceptionReachesTheHostAfterTheLibraryIsReleased) {
    for (const FailureCase& failure : kFailureCases) {
        SCOPED_TRACE(failure.name);
        resetSurroundings();
        // The case that logs nothing never calls the logger, so there is no exception to expect.
        if (failure.prepare(*this).empty()) {
            continue;
        }
        // Must follow resetSurroundings, which switches throwing off.
        hostservices::setLoggerThrows(true);
        std::vector<std::string> values;
        EXPECT_THROW(provider().getValue("KX_System.FWVersion", values),
                     hostservices::LoggerFailure);
        EXPECT_TRUE(values.empty());
        // The exception leaves getValue early, so the library has to be released while the stack
        // unwinds.
        EXPECT_FALSE(discoveryLibraryLoaded());
        hostservices::setLoggerThrows(false);
    }
}

} // namespace
} // namespace kxtest
