#pragma once

// The order of kxbench's pairs: per key kind, one timed run of each side of a pair (TN_GetValue,
// then the baselines) side by side, the order reversed from one pair to the next and from one
// kind to the next, so that no side always runs on the caches and the loader state another
// leaves. Portable, so that the order is tested natively.

#include "CallTime.h"

#include <vector>

namespace kxbench {

struct PairPlan {
    int rounds = 0; // pairs per key kind
    // Each kind's pairs in a block of their own, each pair after loadsBetween untimed loads;
    // otherwise the kinds take turns within each round.
    bool kindBlocks = false;
    int loadsBetween = 0;
};

// times[kind][side][pair]: what time gave for each side of each pair.
using PairTimes = std::vector<std::vector<std::vector<double>>>;

// kinds[kind][side] is the work of one side; untimedLoad is one load of the discovery library.
PairTimes runPairs(const std::vector<std::vector<Work>>& kinds, const PairPlan& plan,
                   const Work& untimedLoad, const Timer& time = timeCall);

} // namespace kxbench
