/*
 * Computes interpolated percentiles and paired ratios, and throws on unusable input instead of
 * returning a figure that looks valid.
 */
#include "RatioStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace kxbench {

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) {
        throw std::invalid_argument("a percentile of no samples");
    }
    // Written as a negation so that NaN, which fails both comparisons, is refused as well.
    if (!(fraction >= 0.0 && fraction <= 1.0)) {
        throw std::invalid_argument("a percentile fraction outside 0 to 1");
    }
    std::sort(samples.begin(), samples.end());
    // For 10, 20, 30, 40 and a fraction of 0.25 the position is 0.75, between ranks 0 and 1, and
    // the result 10 + 0.75 * 10 = 17.5.
    const double position = static_cast<double>(samples.size() - 1) * fraction;
    const auto below = static_cast<std::size_t>(std::floor(position));
    // At fraction 1, or with a single sample, below is already the last index; the limit keeps
    // above inside the vector.
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    const double weight = position - static_cast<double>(below);
    return samples[below] + weight * (samples[above] - samples[below]);
}

Spread spreadOf(const std::vector<double>& samples) {
    return {percentile(samples, 0.25), percentile(samples, 0.5), percentile(samples, 0.75)};
}

std::vector<double> pairedRatios(const std::vector<double>& numerators,
                                 const std::vector<double>& denominators) {
    if (numerators.size() != denominators.size()) {
        throw std::invalid_argument("ratios of unpaired samples: the counts differ");
    }
    std::vector<double> ratios;
    ratios.reserve(numerators.size());
    for (std::size_t i = 0; i < numerators.size(); ++i) {
        // The negation catches a NaN denominator along with zero and negative ones.
        if (!(denominators[i] > 0.0)) {
            throw std::invalid_argument("a ratio over a denominator that is not positive");
        }
        ratios.push_back(numerators[i] / denominators[i]);
    }
    return ratios;
}

} // namespace kxbench
