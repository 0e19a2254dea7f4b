#pragma once

// The statistics kxbench reports: ratios taken within pairs of measurements made side by side,
// summarised by their median and interquartile range. A pair shares the machine's state of the
// moment, so a burst of other work moves both of its halves and mostly cancels in the ratio.

#include <vector>

namespace kxbench {

// The median of a set of samples with its 25th and 75th percentiles.
struct Spread {
    double lower = 0.0;
    double median = 0.0;
    double upper = 0.0;
};

// The value below which the given fraction (0 to 1) of the samples lies, interpolated linearly
// between the two nearest ranks at position (count - 1) * fraction of the sorted samples: the
// default of R (type 7) and NumPy, so that anyone can recompute a figure from the samples.
// Throws std::invalid_argument for no samples or a fraction outside 0 to 1.
double percentile(std::vector<double> samples, double fraction);

// The 25th percentile, the median and the 75th percentile, as percentile() computes them.
Spread spreadOf(const std::vector<double>& samples);

// numerators[i] / denominators[i] for each pair i. Throws std::invalid_argument when the two
// counts differ or a denominator is not positive: either means the pairs were not measured as
// pairs, and a ratio of them would mean nothing.
std::vector<double> pairedRatios(const std::vector<double>& numerators,
                                 const std::vector<double>& denominators);

} // namespace kxbench
