// kxbench's pairs and --after-loads conditions run in the order and with the loads their
// tables name, the table's differences are taken against the conditions they name, and its
// times are in microseconds. The loader's work and the timer are stand-ins that count.

#include "tools/kxbench/plan/ConditionRuns.h"
#include "tools/kxbench/plan/PairRuns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using kxbench::ConditionTimes;
using kxbench::Work;

// Gives each timed call its place in the sequence of timed calls, and writes down how many
// loads came since the one before and whether the library was held meanwhile.
struct CountingTimer {
    int loads = 0;
    bool held = false;
    std::vector<int> loadsBefore;
    std::vector<bool> heldDuring;

    double operator()(const Work& work) {
        work();
        loadsBefore.push_back(loads);
        heldDuring.push_back(held);
        loads = 0;
        return static_cast<double>(loadsBefore.size() - 1);
    }
};

struct PairsCase {
    int rounds;
    bool kindBlocks;
    int loadsBetween;
    std::vector<std::size_t> sidesPerKind;
};

std::ostream& operator<<(std::ostream& out, const PairsCase& c) {
    out << c.rounds << " rounds, " << (c.kindBlocks ? "kind blocks" : "kinds in turn") << ", "
        << c.loadsBetween << " loads between, sides";
    for (std::size_t sides : c.sidesPerKind) {
        out << ' ' << sides;
    }
    return out;
}

class PairRunsTest : public testing::TestWithParam<PairsCase> {};

TEST_P(PairRunsTest, EachPairRunsItsSidesInTurnReversedFromPairToPairAfterTheLoadsAsked) {
    const PairsCase& c = GetParam();
    CountingTimer timer;
    std::vector<std::vector<Work>> kinds;
    for (std::size_t sides : c.sidesPerKind) {
        kinds.emplace_back(sides, [] {});
    }
    const kxbench::PairTimes times = kxbench::runPairs(
        kinds, {c.rounds, c.kindBlocks, c.loadsBetween}, [&] { ++timer.loads; },
        [&](const Work& work) { return timer(work); });

    ASSERT_EQ(times.size(), kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        ASSERT_EQ(times[k].size(), kinds[k].size());
        for (int round = 0; round < c.rounds; ++round) {
            // The place of each side's timed call within the pair, first to last.
            std::vector<double> order;
            for (const std::vector<double>& side : times[k]) {
                ASSERT_EQ(side.size(), static_cast<std::size_t>(c.rounds));
                order.push_back(side[static_cast<std::size_t>(round)]);
            }
            const bool reversed = (round + static_cast<int>(k)) % 2 != 0;
            for (std::size_t side = 1; side < order.size(); ++side) {
                EXPECT_EQ(order[side] > order[side - 1], !reversed)
                    << "kind " << k << " pair " << round << " side " << side;
            }
            const auto first = static_cast<std::size_t>(reversed ? order.back() : order.front());
            EXPECT_EQ(timer.loadsBefore[first], c.kindBlocks ? c.loadsBetween : 0)
                << "kind " << k << " pair " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, PairRunsTest,
                         testing::Values(PairsCase{4, false, 0, {2, 2, 3}},
                                         PairsCase{4, true, 0, {2, 3}},
                                         PairsCase{3, true, 1, {2, 3}},
                                         PairsCase{5, true, 3, {3, 2, 2}}));

// What each condition puts before the timed work: how many loads, and whether the library is
// held mapped meanwhile.
struct ConditionSteps {
    int loads;
    bool held;
};

TEST(ConditionRuns, EachConditionHasItsLoadsAndTheOrderIsReversedFromRoundToRound) {
    constexpr int kRounds = 4;
    constexpr int kManyLoads = 5;
    CountingTimer timer;
    const kxbench::Loader loader{[&] { ++timer.loads; },
                                 [&](const Work& work) {
                                     timer.held = true;
                                     work();
                                     timer.held = false;
                                 }};
    const std::vector<Work> works(2, [] {});
    const std::vector<ConditionTimes> times = kxbench::runConditions(
        works, loader, kRounds, kManyLoads, [&](const Work& work) { return timer(work); });

    const ConditionSteps expected[kxbench::kConditionCount] = {
        {0, false}, {1, true}, {1, false}, {kManyLoads, false}};
    ASSERT_EQ(times.size(), works.size());
    for (const ConditionTimes& work : times) {
        for (std::size_t round = 0; round < kRounds; ++round) {
            for (std::size_t c = 0; c < kxbench::kConditionCount; ++c) {
                ASSERT_EQ(work[c].size(), static_cast<std::size_t>(kRounds));
                const auto call = static_cast<std::size_t>(work[c][round]);
                EXPECT_EQ(timer.loadsBefore[call], expected[c].loads) << "condition " << c;
                EXPECT_EQ(timer.heldDuring[call], expected[c].held) << "condition " << c;
                if (c > 0) {
                    EXPECT_EQ(work[c][round] > work[c - 1][round], round % 2 == 0)
                        << "round " << round << " condition " << c;
                }
            }
        }
    }
}

TEST(ConditionRuns, TheDifferencesAreTakenAgainstTheConditionsTheyName) {
    // Each condition's times distinct from the others', so that every pair of conditions gives
    // a difference of its own; the rounds differ, so that a median of differences is not a
    // difference of medians by accident.
    ConditionTimes times;
    times[kxbench::kNoLoad] = {1, 2, 4};
    times[kxbench::kMapped] = {10, 30, 20};
    times[kxbench::kUnmapped] = {100, 700, 300};
    times[kxbench::kManyLoads] = {1000, 9000, 5000};

    const kxbench::ConditionRow row = kxbench::summarize(times);

    EXPECT_DOUBLE_EQ(row.medians[kxbench::kNoLoad], 2);
    EXPECT_DOUBLE_EQ(row.medians[kxbench::kMapped], 20);
    EXPECT_DOUBLE_EQ(row.medians[kxbench::kUnmapped], 300);
    EXPECT_DOUBLE_EQ(row.medians[kxbench::kManyLoads], 5000);
    EXPECT_DOUBLE_EQ(row.unmappedLessMapped, 280); // 90, 670, 280
    EXPECT_DOUBLE_EQ(row.manyLoadsLessNone, 4996); // 999, 8998, 4996
}

constexpr int kSleepMilliseconds = 20;

TEST(CallTime, CountsInMicroseconds) {
    const double taken = kxbench::timeCall(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(kSleepMilliseconds)); });
    // A sleep lasts at least as long as asked; a second more would be no real machine's delay.
    EXPECT_GE(taken, kSleepMilliseconds * 1000.0);
    EXPECT_LT(taken, kSleepMilliseconds * 1000.0 + 1e6);
}

} // namespace
