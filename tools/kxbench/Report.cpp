#include "Report.h"

#include "RatioStatistics.h"

#include <cstdio>

namespace kxbench {
namespace {

void printBaseline(const BaselineColumns& baseline, const Unit& unit) {
    const Spread ratio = spreadOf(baseline.ratios);
    std::printf(" %10.*f %-3s  %.3f  [%.3f %.3f]  %.3f", unit.decimals,
                percentile(baseline.times, 0.5), unit.name, ratio.median, ratio.lower, ratio.upper,
                ratio.upper - ratio.lower);
}

} // namespace

void printRow(const std::string& label, const std::vector<double>& provider,
              const std::vector<BaselineColumns>& baselines, const Unit& unit, bool showPairs) {
    std::printf("%-13s %10.*f %-3s", label.c_str(), unit.decimals, percentile(provider, 0.5),
                unit.name);
    for (const BaselineColumns& baseline : baselines) {
        printBaseline(baseline, unit);
    }
    std::printf("\n");
    if (showPairs) {
        for (std::size_t i = 0; i < provider.size(); ++i) {
            std::printf("  pair %-6zu %10.*f %-3s", i + 1, unit.decimals, provider[i], unit.name);
            for (const BaselineColumns& baseline : baselines) {
                std::printf(" %10.*f %-3s  %.3f", unit.decimals, baseline.times[i], unit.name,
                            baseline.ratios[i]);
            }
            std::printf("\n");
        }
    }
}

void printHeader(const char* first, bool formattedBaseline) {
    std::printf("%-13s %14s %14s  %-5s  %-13s  %s", first, "TN_GetValue", "baseline", "ratio",
                "[25%   75%]", "IQR");
    if (formattedBaseline) {
        std::printf("   %14s  %-5s  %-13s  %s", "+Boost.Format", "ratio", "[25%   75%]", "IQR");
    }
    std::printf("\n");
}

} // namespace kxbench
