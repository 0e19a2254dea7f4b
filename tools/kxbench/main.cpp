// kxbench: what a query through KXProvider.dll costs, beside the work it cannot avoid: loading
// the discovery library, calling it and freeing it again. The two are measured in pairs, one of
// each side by side in alternating order, and each pair gives one ratio: a burst of other work
// on a shared machine moves both halves of a pair and mostly cancels in its ratio, where it
// would move a ratio of two separate medians by whatever share of it each side happened to see.

#include "AfterLoads.h"
#include "BareIdentifier.h"
#include "BenchKeyKinds.h"
#include "RatioStatistics.h"
#include "WorkerTeam.h"
#include "discovery/DiscoveryNames.h"
#include "discovery/DynamicLibrary.h"
#include "provider/interface/KXProvider.h"
#include "standins/hostservices/HostServicesControl.h"
#include "tools/common/ProgramFolder.h"
#include "tools/kxbench/plan/CallTime.h"
#include "tools/kxbench/plan/PairRuns.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using kxbench::kBenchKeyKinds;
using kxbench::measureAfterLoads;

struct Settings {
    int rounds = 400;
    int threadRounds = 12;
    int roundMilliseconds = 400;
    std::vector<int> threadCounts = {1, 2, 4, 8};
    int loadsBetween = 0;
    bool kindBlocks = false;
    bool afterLoads = false;
    int manyLoads = 11;
    std::string threadKind = "mixed";
    bool unheld = false;
    bool showPairs = false;
};

// The library at path, loaded as the provider loads one; kxbench cannot measure without it.
std::unique_ptr<kx::DynamicLibrary> requireLoaded(const std::string& path) {
    std::string errorText;
    std::unique_ptr<kx::DynamicLibrary> library = kx::DynamicLibrary::load(path, errorText);
    if (!library) {
        throw std::runtime_error("cannot load " + path + ": " + errorText);
    }
    return library;
}

class Bench {
public:
    explicit Bench(const std::string& folder)
        : discoveryPath_(folder + kxtools::kSampleDiscoveryFolder + kx::kDiscoveryLibraryName),
          provider_(requireLoaded(folder + kx::kProviderLibraryName)),
          getValue_(provider_->getFunction<kx::GetValueFn>(kx::kGetValueExportName)) {
        hostservices::setSetting(kx::kBinPathSetting, folder + kxtools::kSampleDiscoveryFolder);
        if (getValue_ == nullptr || !baselineQuery() || !providerQuery(kBenchKeyKinds[0].key)) {
            throw std::runtime_error("the provider or the stand-in discovery library fails");
        }
    }

    const std::string& discoveryPath() const { return discoveryPath_; }

    bool providerQuery(const std::string& key) const {
        std::vector<std::string> values;
        return getValue_(key, values);
    }

    // The floor of every query: the discovery library loaded as every load must be (the
    // provider's DynamicLibrary), called once and freed, and nothing else.
    bool baselineQuery() const {
        kx::KxSystemInfo record = kx::makeBlankRecord();
        return fetchRecord(record);
    }

    // The identifier's floor: the same, then the identifier formatted from the record just
    // fetched with Boost.Format in its default configuration, the work its text form mandates.
    bool formattedBaselineQuery() const {
        kx::KxSystemInfo record = kx::makeBlankRecord();
        const bool filled = fetchRecord(record);
        textSink_ = kxbench::bareIdentifierText(record.oemId);
        return filled;
    }

    // After the pairs ran: the +Boost.Format side formatted the identifier, and wrote what
    // TN_GetValue answers for key, or its figures measured other work than they claim.
    void requireFormatted(const std::string& key) const {
        std::vector<std::string> values;
        if (!getValue_(key, values) || values.size() != 1 || textSink_ != values[0]) {
            throw std::runtime_error("the +Boost.Format side wrote \"" + textSink_ +
                                     "\", not the value of " + key);
        }
    }

private:
    // Loaded as the provider loads it, by the same function: its cost is part of both sides of
    // every ratio.
    bool fetchRecord(kx::KxSystemInfo& record) const {
        std::string errorText;
        const std::unique_ptr<kx::DynamicLibrary> library =
            kx::DynamicLibrary::load(discoveryPath_, errorText);
        if (!library) {
            return false;
        }
        const auto getUpdKxInfo = library->getFunction<kx::GetUpdKxInfoFn>(kx::kDiscoveryEntryName);
        return getUpdKxInfo != nullptr && getUpdKxInfo(&record) == 0;
    }

    std::string discoveryPath_;
    // Where the formatted identifier goes, so that its formatting is not optimised away.
    mutable std::string textSink_;
    std::unique_ptr<kx::DynamicLibrary> provider_;
    kx::GetValueFn getValue_;
};

// How one table's medians are shown.
struct Unit {
    const char* name;
    int decimals;
};

const Unit kMicroseconds = {"us", 1};
const Unit kQueriesPerSecond = {"q/s", 0};

// What one baseline gives a row: its median and the ratios within the pairs.
struct BaselineColumns {
    const std::vector<double>& times;
    std::vector<double> ratios;
};

void printBaseline(const BaselineColumns& baseline, const Unit& unit) {
    const kxbench::Spread ratio = kxbench::spreadOf(baseline.ratios);
    std::printf(" %10.*f %-3s  %.3f  [%.3f %.3f]  %.3f", unit.decimals,
                kxbench::percentile(baseline.times, 0.5), unit.name, ratio.median, ratio.lower,
                ratio.upper, ratio.upper - ratio.lower);
}

// One row: TN_GetValue's median, then for each baseline its median and the spread of the ratios
// within the pairs; with --pairs, every pair below it, so that the row can be recomputed and a
// drift or a second mode seen.
void printRow(const std::string& label, const std::vector<double>& provider,
              const std::vector<BaselineColumns>& baselines, const Unit& unit,
              const Settings& settings) {
    std::printf("%-13s %10.*f %-3s", label.c_str(), unit.decimals,
                kxbench::percentile(provider, 0.5), unit.name);
    for (const BaselineColumns& baseline : baselines) {
        printBaseline(baseline, unit);
    }
    std::printf("\n");
    if (settings.showPairs) {
        for (std::size_t i = 0; i < provider.size(); ++i) {
            std::printf("  pair %-6zu %10.*f %-3s", i + 1, unit.decimals, provider[i], unit.name);
            for (const BaselineColumns& baseline : baselines) {
                std::printf(" %10.*f %-3s  %.3f", unit.decimals, baseline.times[i], unit.name,
                            baseline.ratios[i]);
            }
            std::printf("\n");
        }
    }
}

void printHeader(const char* first, bool formattedBaseline) {
    std::printf("%-13s %14s %14s  %-5s  %-13s  %s", first, "TN_GetValue", "baseline", "ratio",
                "[25%   75%]", "IQR");
    if (formattedBaseline) {
        std::printf("   %14s  %-5s  %-13s  %s", "+Boost.Format", "ratio", "[25%   75%]", "IQR");
    }
    std::printf("\n");
}

// One query of each side per pair, the order reversed from one pair to the next so that no
// side always runs on the caches and the loader state another leaves (PairRuns.h). By default
// the key kinds take turns within each round. With --loads-between, each kind's pairs run in a
// block of their own, each pair after that many untimed loads of the discovery library: the
// loader's work between two queries of one kind is then set, where otherwise the other kinds'
// queries bring it. The identifier has a second baseline in the same pair: the bare calls and
// its Boost.Format, the floor of its query.
void measureKeyKinds(const Bench& bench, const Settings& settings) {
    std::vector<std::vector<kxbench::Work>> kinds;
    for (const kxbench::BenchKeyKind& kind : kBenchKeyKinds) {
        const std::string key = kind.key;
        kinds.push_back(
            {[&bench, key] { bench.providerQuery(key); }, [&bench] { bench.baselineQuery(); }});
        if (kind.formatsIdentifier) {
            kinds.back().push_back([&bench] { bench.formattedBaselineQuery(); });
        }
    }
    const kxbench::PairTimes times =
        kxbench::runPairs(kinds, {settings.rounds, settings.kindBlocks, settings.loadsBetween},
                          [&bench] { bench.baselineQuery(); });
    for (const kxbench::BenchKeyKind& kind : kBenchKeyKinds) {
        if (kind.formatsIdentifier) {
            bench.requireFormatted(kind.key);
        }
    }

    std::printf("single queries, %d pairs per key kind", settings.rounds);
    if (settings.kindBlocks) {
        std::printf(", one kind at a time, %d untimed loads before each pair",
                    settings.loadsBetween);
    }
    std::printf("; the times are medians, each ratio is TN_GetValue's time\nover that "
                "baseline's within each pair; +Boost.Format is the baseline and the identifier's "
                "text:\n");
    printHeader("key kind", true);
    for (std::size_t k = 0; k < times.size(); ++k) {
        const std::vector<double>& provider = times[k][0];
        std::vector<BaselineColumns> baselines;
        for (std::size_t side = 1; side < times[k].size(); ++side) {
            baselines.push_back({times[k][side], kxbench::pairedRatios(provider, times[k][side])});
        }
        printRow(kBenchKeyKinds[k].name, provider, baselines, kMicroseconds, settings);
    }
}

// The index of the named key kind, or -1 for "mixed" (every kind in turn).
int keyKindIndex(const std::string& name) {
    for (std::size_t k = 0; k < std::size(kBenchKeyKinds); ++k) {
        if (name == kBenchKeyKinds[k].name) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Per thread count, pairs of rounds: one round of each side, all threads at once, the order
// reversed from one pair to the next. Beside the bare calls, the floor with the identifier's
// text (+Boost.Format): the same calls, with the identifier's Boost.Format for the identifier's
// share of the queries, the work no query of that kind can avoid.
//
// kxbench holds a reference to the discovery library through these rounds, so that every
// load on every thread finds it mapped and only counts a reference. Without it, a load maps
// the library only when no other thread holds it at that moment: threads that overlap keep it
// mapped for each other and their queries get a hundred times cheaper, and how often that
// happens flips from one round to the next, so the ratios would mostly measure that chance.
void measureThreads(const Bench& bench, const Settings& settings) {
    const std::unique_ptr<kx::DynamicLibrary> held =
        settings.unheld ? nullptr : requireLoaded(bench.discoveryPath());
    const int onlyKind = keyKindIndex(settings.threadKind);
    std::printf("\nthroughput, %d pairs of %d ms rounds per thread count, key kind %s, "
                "discovery library %s;\nthe rates are medians, each ratio is that baseline's rate "
                "over TN_GetValue's\nwithin each pair; +Boost.Format is the baseline and the "
                "identifier's text for the identifier's queries:\n",
                settings.threadRounds, settings.roundMilliseconds, settings.threadKind.c_str(),
                held ? "held" : "not held");
    printHeader("threads", true);
    for (const int threads : settings.threadCounts) {
        std::vector<double> provider, baseline, formatted;
        std::atomic<unsigned> next{0};
        const std::function<void()> viaProvider = [&] {
            const std::size_t kind = onlyKind < 0 ? next++ % std::size(kBenchKeyKinds)
                                                  : static_cast<std::size_t>(onlyKind);
            bench.providerQuery(kBenchKeyKinds[kind].key);
        };
        const std::function<void()> floor = [&] { bench.baselineQuery(); };
        std::atomic<unsigned> nextFloor{0};
        const std::function<void()> formattedFloor = [&] {
            const std::size_t kind = onlyKind < 0 ? nextFloor++ % std::size(kBenchKeyKinds)
                                                  : static_cast<std::size_t>(onlyKind);
            if (kBenchKeyKinds[kind].formatsIdentifier) {
                bench.formattedBaselineQuery();
            } else {
                bench.baselineQuery();
            }
        };
        const std::chrono::milliseconds length(settings.roundMilliseconds);
        kxbench::WorkerTeam team(threads);
        const std::array<std::pair<const std::function<void()>*, std::vector<double>*>, 3> sides{
            {{&viaProvider, &provider}, {&floor, &baseline}, {&formattedFloor, &formatted}}};
        for (int round = 0; round < settings.threadRounds; ++round) {
            for (std::size_t side = 0; side < sides.size(); ++side) {
                const auto& [work, rates] = sides[round % 2 == 0 ? side : sides.size() - 1 - side];
                rates->push_back(team.runRound(length, *work));
            }
        }
        // As for the times above, TN_GetValue's cost over each baseline's.
        printRow(std::to_string(threads), provider,
                 {{baseline, kxbench::pairedRatios(baseline, provider)},
                  {formatted, kxbench::pairedRatios(formatted, provider)}},
                 kQueriesPerSecond, settings);
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("kxbench: the cost of a query through KXProvider.dll beside loading, calling "
                 "and freeing the discovery library alone",
                 "kxbench");
    Settings settings;
    app.add_option("--rounds", settings.rounds,
                   "Pairs of single queries per key kind: one through TN_GetValue, one baseline")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    const CLI::Option* loadsBetween =
        app.add_option("--loads-between", settings.loadsBetween,
                       "Single queries one key kind at a time, each pair after this many untimed "
                       "loads of the discovery library")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--thread-rounds", settings.threadRounds,
                   "Pairs of throughput rounds per thread count: one of each")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--round-ms", settings.roundMilliseconds,
                   "Length of a throughput round in milliseconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--threads", settings.threadCounts, "Thread counts to measure")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    std::vector<std::string> kindNames = {"mixed"};
    for (const kxbench::BenchKeyKind& kind : kBenchKeyKinds) {
        kindNames.emplace_back(kind.name);
    }
    app.add_option("--thread-kind", settings.threadKind,
                   "Key kind of the threaded queries: mixed (every kind in turn) or one kind")
        ->capture_default_str()
        ->check(CLI::IsMember(kindNames));
    app.add_flag("--unheld", settings.unheld,
                 "Throughput rounds without kxbench's own reference to the discovery library: "
                 "a load then maps it only when no other thread holds it");
    app.add_flag("--after-loads", settings.afterLoads,
                 "Also time pieces of a query's work (the identifier's text, the heap, the "
                 "locale, a string stream, memory) right after the loader's work");
    app.add_option("--many-loads", settings.manyLoads,
                   "Loads before the last condition of --after-loads")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--pairs", settings.showPairs, "Print every pair below its row");
    CLI11_PARSE(app, argc, argv);
    settings.kindBlocks = loadsBetween->count() > 0;

    try {
        hostservices::setLogEcho(false);
        const auto start = Clock::now();
        const Bench bench(kxtools::ansiText(kxtools::programFolder()));
        measureKeyKinds(bench, settings);
        if (settings.afterLoads) {
            measureAfterLoads(bench.discoveryPath(), [&bench] { bench.baselineQuery(); },
                              {settings.rounds, settings.manyLoads});
        }
        measureThreads(bench, settings);
        std::printf("\nwhole run: %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - start).count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kxbench: %s\n", error.what());
        return 2;
    }
    return 0;
}
