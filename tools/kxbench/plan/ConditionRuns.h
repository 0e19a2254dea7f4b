#pragma once

// The conditions under which kxbench --after-loads times each piece of a query's work, their
// order and what its table shows of them. Portable, so that they are tested natively; the
// loader's work comes in as functions.

#include "CallTime.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace kxbench {

// What comes before the timed work: nothing; a load and call with the library still mapped
// (unmapped only after the measurement); a load and call, the library unmapped; manyLoads
// loads and calls.
enum Condition : std::size_t { kNoLoad, kMapped, kUnmapped, kManyLoads, kConditionCount };

struct Loader {
    Work query;                                 // loads the discovery library, calls it, frees it
    std::function<void(const Work&)> whileHeld; // runs its work with the library held mapped
};

// times[condition][round] of one piece of work.
using ConditionTimes = std::array<std::vector<double>, kConditionCount>;

// Each round times each piece of work under each condition, in turn and in the reverse order
// from one round to the next; each measurement starts from the work just run once, so that only
// what the condition puts between the two runs differs. One ConditionTimes per piece of work.
std::vector<ConditionTimes> runConditions(const std::vector<Work>& works, const Loader& loader,
                                          int rounds, int manyLoads, const Timer& time = timeCall);

// One row of the table: the median time under each condition, and two differences taken within
// each round, their medians: unmapped less mapped (what the unmapping adds) and many loads less
// no load.
struct ConditionRow {
    std::array<double, kConditionCount> medians;
    double unmappedLessMapped;
    double manyLoadsLessNone;
};

ConditionRow summarize(const ConditionTimes& times);

} // namespace kxbench
