/*
 * Times every piece of work under four conditions and reduces the samples to a row of medians.
 * runConditions appends one sample per condition in each round, so index i means the same round in
 * all four vectors; summarize relies on that when it subtracts them pairwise.
 */
#include "ConditionRuns.h"

#include "tools/kxbench/RatioStatistics.h"

namespace kxbench {
namespace {

// later[i] - earlier[i] for each round i.
std::vector<double> pairedDifferences(const std::vector<double>& later,
                                      const std::vector<double>& earlier) {
    std::vector<double> differences;
    for (std::size_t i = 0; i < later.size(); ++i) {
        // at() throws if earlier has fewer rounds than later.
        differences.push_back(later[i] - earlier.at(i));
    }
    return differences;
}

// A condition runs what comes before the timed work, times it, and undoes what it set up.
using ConditionRun = std::function<double(const Work&)>;

} // namespace

std::vector<ConditionTimes> runConditions(const std::vector<Work>& works, const Loader& loader,
                                          int rounds, int manyLoads, const Timer& time) {
    // Entries are picked by Condition value, so their order must match the enum.
    const std::array<ConditionRun, kConditionCount> conditions = {
        [&](const Work& work) { return time(work); },
        [&](const Work& work) {
            double taken = 0.0;
            // The timing sits inside the callback because the library stays mapped only until
            // whileHeld returns.
            loader.whileHeld([&] {
                loader.query();
                taken = time(work);
            });
            return taken;
        },
        [&](const Work& work) {
            loader.query();
            return time(work);
        },
        [&](const Work& work) {
            for (int load = 0; load < manyLoads; ++load) {
                loader.query();
            }
            return time(work);
        },
    };
    std::vector<ConditionTimes> times(works.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < works.size(); ++w) {
            for (std::size_t step = 0; step < kConditionCount; ++step) {
                // Even rounds run conditions 0, 1, 2, 3 and odd rounds 3, 2, 1, 0.
                const std::size_t c = round % 2 == 0 ? step : kConditionCount - 1 - step;
                works[w]();
                times[w][c].push_back(conditions[c](works[w]));
            }
        }
    }
    return times;
}

ConditionRow summarize(const ConditionTimes& times) {
    ConditionRow row{};
    for (std::size_t c = 0; c < kConditionCount; ++c) {
        row.medians[c] = percentile(times[c], 0.5);
    }
    // The median of differences is not the difference of medians: mapped 1, 5, 9 and unmapped 2,
    // 9, 10 give 1 here, not 4.
    row.unmappedLessMapped = percentile(pairedDifferences(times[kUnmapped], times[kMapped]), 0.5);
    row.manyLoadsLessNone = percentile(pairedDifferences(times[kManyLoads], times[kNoLoad]), 0.5);
    return row;
}

} // namespace kxbench
