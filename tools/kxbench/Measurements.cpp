#include "Measurements.h"

#include "BenchKeyKinds.h"
#include "RatioStatistics.h"
#include "Report.h"
#include "WorkerTeam.h"
#include "tools/kxbench/plan/PairRuns.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kxbench {
namespace {

// The index of the named key kind, or -1 for "mixed" (every kind in turn).
int keyKindIndex(const std::string& name) {
    for (std::size_t k = 0; k < std::size(kBenchKeyKinds); ++k) {
        if (name == kBenchKeyKinds[k].name) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

} // namespace

void measureKeyKinds(const Bench& bench, const Settings& settings) {
    std::vector<std::vector<Work>> kinds;
    for (const BenchKeyKind& kind : kBenchKeyKinds) {
        const std::string key = kind.key;
        kinds.push_back(
            {[&bench, key] { bench.providerQuery(key); }, [&bench] { bench.baselineQuery(); }});
        if (kind.formatsIdentifier) {
            kinds.back().push_back([&bench] { bench.formattedBaselineQuery(); });
        }
    }
    const PairTimes times =
        runPairs(kinds, {settings.rounds, settings.kindBlocks, settings.loadsBetween},
                 [&bench] { bench.baselineQuery(); });
    for (const BenchKeyKind& kind : kBenchKeyKinds) {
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
            baselines.push_back({times[k][side], pairedRatios(provider, times[k][side])});
        }
        printRow(kBenchKeyKinds[k].name, provider, baselines, kMicroseconds, settings.showPairs);
    }
}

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
        WorkerTeam team(threads);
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
                 {{baseline, pairedRatios(baseline, provider)},
                  {formatted, pairedRatios(formatted, provider)}},
                 kQueriesPerSecond, settings.showPairs);
    }
}

} // namespace kxbench
