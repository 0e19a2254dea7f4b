// kxbench: what a query through KXProvider.dll costs, beside the work it cannot avoid: loading
// the discovery library, calling it and freeing it again. The two are measured in pairs, one of
// each side by side in alternating order, and each pair gives one ratio: a burst of other work
// on a shared machine moves both halves of a pair and mostly cancels in its ratio, where it
// would move a ratio of two separate medians by whatever share of it each side happened to see.
//
// This file is the command line; Bench.* holds the two sides, Measurements.* the two
// measurements and Report.* their tables.

#include "AfterLoads.h"
#include "Bench.h"
#include "BenchKeyKinds.h"
#include "Measurements.h"
#include "Settings.h"
#include "standins/hostservices/HostServicesControl.h"
#include "tools/common/ProgramFolder.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app("kxbench: the cost of a query through KXProvider.dll beside loading, calling "
                 "and freeing the discovery library alone",
                 "kxbench");
    kxbench::Settings settings;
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
    for (const kxbench::BenchKeyKind& kind : kxbench::kBenchKeyKinds) {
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
        const auto start = std::chrono::steady_clock::now();
        const kxbench::Bench bench(kxtools::ansiText(kxtools::programFolder()));
        kxbench::measureKeyKinds(bench, settings);
        if (settings.afterLoads) {
            kxbench::measureAfterLoads(bench.discoveryPath(), [&bench] { bench.baselineQuery(); },
                                       {settings.rounds, settings.manyLoads});
        }
        kxbench::measureThreads(bench, settings);
        std::printf(
            "\nwhole run: %.1f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kxbench: %s\n", error.what());
        return 2;
    }
    return 0;
}
