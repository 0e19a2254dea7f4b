#pragma once

// kxbench's tables: a header, then one row per key kind or thread count, with TN_GetValue's
// median and, for each baseline, its median and the spread of the ratios within the pairs.

#include <string>
#include <vector>

namespace kxbench {

// How one table's medians are shown.
struct Unit {
    const char* name;
    int decimals;
};

inline constexpr Unit kMicroseconds = {"us", 1};
inline constexpr Unit kQueriesPerSecond = {"q/s", 0};

// What one baseline gives a row: its median and the ratios within the pairs.
struct BaselineColumns {
    const std::vector<double>& times;
    std::vector<double> ratios;
};

// The columns' names, first that of the rows; formattedBaseline adds the +Boost.Format columns.
void printHeader(const char* first, bool formattedBaseline);

// One row; with showPairs, every pair below it, so that the row can be recomputed and a drift or
// a second mode seen.
void printRow(const std::string& label, const std::vector<double>& provider,
              const std::vector<BaselineColumns>& baselines, const Unit& unit, bool showPairs);

} // namespace kxbench
