// The provider under load: many threads at once, and a long run in one process.

#include "ProcessResources.h"
#include "ProviderFixture.h"
#include "tests/support/ScopedErrorMode.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <thread>

namespace kxtest {
namespace {

const char kMissingEntryLine[] =
    "KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol";

// A mix of keys of every kind, with the answer the built-in sample gives (none for the last).
struct KeyMix {
    // The two vectors run in parallel: answers[i] belongs to keys[i].
    std::vector<std::string> keys;
    std::vector<std::optional<std::string>> answers;
};

class ProviderLoad : public ProviderTest {
protected:
    // Asks the provider itself, one query at a time, before the load begins. The load tests
    // therefore check that answers stay the same, not that they are correct.
    KeyMix sampleAnswers() const {
        KeyMix mix;
        mix.keys = {"KX_System.FWVersion",
                    "KX_System.CriticalHotfixDescriptor",
                    "KX_System.OEMId",
                    "KX_System.SystemManufacturer",
                    "KX_System.Firmware.MDMV.FwVer",
                    "KX_System.Firmware.WCOD.ExpectedUpvVer",
                    "KX_System.Firmware.LOCL.Bogus",
                    "KX_System.NotAKey"};
        for (const std::string& key : mix.keys) {
            mix.answers.push_back(query(key));
        }
        return mix;
    }

    // Iteration i of a thread: every third query goes to a library without the entry point.
    static bool failingQuery(std::size_t iteration) { return iteration % 3 == 2; }
};

TEST_F(ProviderLoad, ConcurrentQueriesGiveRightAnswersAndWholeLogLines) {
    const KeyMix mix = sampleAnswers();
    // The mix must hold both an answered and an unanswered key, or a provider that always failed
    // would match its own baseline.
    ASSERT_TRUE(mix.answers.front().has_value());
    ASSERT_FALSE(mix.answers.back().has_value());
    const std::size_t threads = 8;
    const std::size_t queriesPerThread = 2000;
    const std::string failingFolder = fixtureFolder("no-entry");

    const UINT hostErrorMode = SEM_NOOPENFILEERRORBOX;
    const ScopedErrorMode processMode(hostErrorMode);
    std::atomic<std::size_t> wrongAnswers{0};
    std::atomic<std::size_t> failingQueries{0};
    std::vector<std::thread> workers;
    for (std::size_t thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&, thread] {
            for (std::size_t i = 0; i < queriesPerThread; ++i) {
                const bool failing = failingQuery(i + thread);
                // The folder is set for this thread alone, since the threads need different ones
                // at the same moment.
                hostservices::setThreadSetting(kx::kBinPathSetting,
                                               failing ? failingFolder : standInFolder());
                // 7 and the 8 keys share no factor, so eight iterations visit each key once:
                // thread 0 takes 0, 7, 6, 5, 4, 3, 2, 1.
                const std::size_t which = (i * 7 + thread) % mix.keys.size();
                std::vector<std::string> values;
                const bool answered = provider().getValue(mix.keys[which], values);
                const std::optional<std::string> expected =
                    failing ? std::nullopt : mix.answers[which];
                const bool right = answered == expected.has_value() &&
                                   values.size() == (answered ? 1u : 0u) &&
                                   (!answered || values.front() == *expected);
                // Threads only count their mistakes; the main thread checks the totals after the
                // joins.
                wrongAnswers += right ? 0u : 1u;
                failingQueries += failing ? 1 : 0;
            }
            hostservices::clearThreadSettings();
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    EXPECT_EQ(GetErrorMode(), hostErrorMode);
    EXPECT_EQ(wrongAnswers.load(), 0u);
    const std::vector<std::string> lines = hostservices::takeLogLines();
    // Each failing query logs one line, so a lost or doubled line changes the count; the loop
    // below finds lines whose text was mixed up.
    EXPECT_EQ(lines.size(), failingQueries.load());
    std::size_t malformed = 0;
    for (const std::string& line : lines) {
        const LogLineParts parts = splitLogLine(line);
        malformed += parts.sourceName == "SystemInfoFetch.cpp" && parts.message == kMissingEntryLine
                         ? 0u
                         : 1u;
    }
    EXPECT_EQ(malformed, 0u);
    EXPECT_FALSE(discoveryLibraryLoaded());
}

// KX_ENDURANCE_QUERIES sets the length of the run (default 5000; the long run uses 100000).
std::size_t enduranceQueries() {
    const char* setting = std::getenv("KX_ENDURANCE_QUERIES");
    // Text that is not a number reads as 0. The run then makes no queries, and expectNoGrowth
    // fails on the first reading, which was never taken.
    return setting != nullptr ? std::strtoul(setting, nullptr, 10) : 5000;
}

TEST_F(ProviderLoad, ALongRunLeaksNoHandlesOrMemory) {
    const KeyMix mix = sampleAnswers();
    const std::size_t queries = enduranceQueries();
    // The default 5000 queries give 5000 / 5 = 1000, and longer runs stay at 1000; a run of 500
    // warms up for 100.
    const std::size_t warmUp = std::min<std::size_t>(1000, queries / 5);
    const std::string failingFolder = fixtureFolder("no-entry");
    const std::string missingFolder = scratchFolder() + "nowhere\\";

    ProcessResources afterWarmUp;
    std::size_t wrongAnswers = 0;
    for (std::size_t i = 0; i < queries; ++i) {
        if (i == warmUp) {
            afterWarmUp = processResources();
        }
        // Five outcomes and eight keys share no factor, so 40 iterations cover each pairing of the
        // two.
        const std::size_t outcome = i % 5; // 0..2 succeed, 3 no entry point, 4 no library
        hostservices::setSetting(kx::kBinPathSetting, outcome == 3   ? failingFolder
                                                      : outcome == 4 ? missingFolder
                                                                     : standInFolder());
        const std::size_t which = (i * 7) % mix.keys.size();
        const std::optional<std::string> expected = outcome < 3 ? mix.answers[which] : std::nullopt;
        wrongAnswers += query(mix.keys[which]) == expected ? 0u : 1u;
        // Two queries in five log a line. Left to pile up, the lines would use memory and could
        // pass for a leak, so they are cleared now and then, and once more before the last
        // reading.
        if (i % 256 == 0) {
            hostservices::takeLogLines();
        }
    }
    hostservices::takeLogLines();
    const ProcessResources atEnd = processResources();

    EXPECT_EQ(wrongAnswers, 0u);
    expectNoGrowth(afterWarmUp, atEnd);
    EXPECT_FALSE(discoveryLibraryLoaded());
    printResources("endurance", queries, "queries", warmUp, afterWarmUp, atEnd);
}

} // namespace
} // namespace kxtest
