/*
 * Checks the statistics kxbench applies to its timings. pairedRatios divides two sample lists pair
 * by pair, percentile interpolates between sorted samples, and spreadOf gives the median with the
 * quartiles around it. Input without a meaningful answer must throw std::invalid_argument.
 */
#include "tools/kxbench/RatioStatistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kxbench::pairedRatios;
using kxbench::percentile;
using kxbench::spreadOf;

// Expected figures worked out by hand with position (count - 1) * fraction; Python's
// statistics.quantiles(samples, n=4, method="inclusive") gives the same.
struct SpreadCase {
    const char* name;
    std::vector<double> samples;
    // The value at fraction 0.25; upper is the one at 0.75.
    double lower;
    double median;
    double upper;
};

// For 4, 2, 1, 3 the sorted samples are 1, 2, 3, 4 and the lower quartile lies at position 3 *
// 0.25 = 0.75, so it is 1 + 0.75 * (2 - 1) = 1.75.
const SpreadCase kSpreadCases[] = {
    {"single sample", {4.0}, 4.0, 4.0, 4.0},
    {"two samples", {3.0, 1.0}, 1.5, 2.0, 2.5},
    {"odd count, unsorted", {5.0, 1.0, 3.0}, 2.0, 3.0, 4.0},
    {"even count, unsorted", {4.0, 2.0, 1.0, 3.0}, 1.75, 2.5, 3.25},
    {"ten in order", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3.25, 5.5, 7.75},
    {"ties in the lower half", {2.0, 7.0, 2.0, 2.0}, 2.0, 2.0, 3.25},
    {"all equal", {1.5, 1.5, 1.5, 1.5, 1.5}, 1.5, 1.5, 1.5},
    {"quartiles on exact ranks", {10, 20, 30, 40, 50}, 20.0, 30.0, 40.0},
    {"negative and fractional", {-1.0, 0.5, -0.25, 2.0}, -0.4375, 0.125, 0.875},
};

TEST(RatioStatistics, SpreadOfKnownSampleSets) {
    for (const SpreadCase& c : kSpreadCases) {
        SCOPED_TRACE(c.name);
        const kxbench::Spread spread = spreadOf(c.samples);
        EXPECT_DOUBLE_EQ(spread.lower, c.lower);
        EXPECT_DOUBLE_EQ(spread.median, c.median);
        EXPECT_DOUBLE_EQ(spread.upper, c.upper);
    }
}

TEST(RatioStatistics, PercentileEndsAreTheExtremes) {
    // Left unsorted on purpose: the extremes are neither first nor last.
    const std::vector<double> samples = {0.9, 1.3, 0.7, 1.1};
    EXPECT_DOUBLE_EQ(percentile(samples, 0.0), 0.7);
    EXPECT_DOUBLE_EQ(percentile(samples, 1.0), 1.3);
    EXPECT_DOUBLE_EQ(percentile({8.0}, 0.0), 8.0);
    EXPECT_DOUBLE_EQ(percentile({8.0}, 1.0), 8.0);
    // A fraction between ranks interpolates: position 0.9 * 3 = 2.7 between 1.1 and 1.3.
    EXPECT_DOUBLE_EQ(percentile(samples, 0.9), 1.1 + 0.7 * (1.3 - 1.1));
}

TEST(RatioStatistics, PercentileRefusesWhatHasNoAnswer) {
    EXPECT_THROW(percentile({}, 0.5), std::invalid_argument);
    EXPECT_THROW(spreadOf({}), std::invalid_argument);
    // NaN is neither below 0 nor above 1, so a check for those two alone would let it through.
    for (const double fraction : {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(std::to_string(fraction));
        EXPECT_THROW(percentile({1.0, 2.0}, fraction), std::invalid_argument);
    }
}

TEST(RatioStatistics, PairedRatiosDivideWithinEachPair) {
    // The first list is divided by the second: 3.0 / 4.0 gives the 0.75 below.
    const std::vector<double> ratios = pairedRatios({2.0, 3.0, 1.0}, {1.0, 4.0, 1.0});
    ASSERT_EQ(ratios.size(), 3u);
    EXPECT_DOUBLE_EQ(ratios[0], 2.0);
    EXPECT_DOUBLE_EQ(ratios[1], 0.75);
    EXPECT_DOUBLE_EQ(ratios[2], 1.0);
    // No pairs at all is a valid input here, unlike an empty sample set for percentile.
    EXPECT_TRUE(pairedRatios({}, {}).empty());
}

TEST(RatioStatistics, PairedRatiosRefuseUnpairedOrNonPositiveSamples) {
    // Unequal lengths are refused whichever list is longer, not cut to the shorter one.
    EXPECT_THROW(pairedRatios({1.0, 2.0}, {1.0}), std::invalid_argument);
    EXPECT_THROW(pairedRatios({1.0}, {1.0, 2.0}), std::invalid_argument);
    EXPECT_THROW(pairedRatios({1.0, 2.0}, {1.0, 0.0}), std::invalid_argument);
    EXPECT_THROW(pairedRatios({1.0}, {-2.0}), std::invalid_argument);
    // NaN passes a test for "zero or less", so it has a case of its own.
    EXPECT_THROW(pairedRatios({1.0}, {std::numeric_limits<double>::quiet_NaN()}),
                 std::invalid_argument);
}

} // namespace
