/*
 * Runs and times the sides of each pair, either kind by kind or with the kinds interleaved. Both
 * paths go through measurePair, which appends one time per side, so equal indices within a kind
 * belong to the same pair.
 */
#include "PairRuns.h"

#include <cstddef>

namespace kxbench {

PairTimes runPairs(const std::vector<std::vector<Work>>& kinds, const PairPlan& plan,
                   const Work& untimedLoad, const Timer& time) {
    PairTimes times(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        times[k].resize(kinds[k].size());
    }
    const auto measurePair = [&](int round, std::size_t k) {
        const std::size_t sides = kinds[k].size();
        // Round 0 runs kind 0 forwards and kind 1 backwards, and round 1 swaps them; three sides
        // backwards run as 2, 1, 0.
        const bool reversed = (round + static_cast<int>(k)) % 2 != 0;
        for (std::size_t step = 0; step < sides; ++step) {
            const std::size_t side = reversed ? sides - 1 - step : step;
            times[k][side].push_back(time(kinds[k][side]));
        }
    };
    if (plan.kindBlocks) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            for (int round = 0; round < plan.rounds; ++round) {
                for (int load = 0; load < plan.loadsBetween; ++load) {
                    untimedLoad();
                }
                measurePair(round, k);
            }
        }
    } else {
        for (int round = 0; round < plan.rounds; ++round) {
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                measurePair(round, k);
            }
        }
    }
    return times;
}

} // namespace kxbench
