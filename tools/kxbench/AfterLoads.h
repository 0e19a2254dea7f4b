#pragma once

// What pieces of a query's work cost right after the loader's work, against the same pieces
// with no load before them: the identifier's text, and the candidates for why it costs more
// where the discovery library is mapped on every query than where it stays mapped (the heap
// after an unmapping, the locale, the C++ runtime's streams, memory in general).

#include <functional>
#include <string>

namespace kxbench {

struct AfterLoadsSettings {
    int rounds = 0;
    // Loads before the last condition: a single query of one kind comes about this many loads
    // after the last query of its kind.
    int manyLoads = 0;
};

// Prints one row per piece of work: its median time with no load before it, right after a load
// and call with the library still mapped (unmapped only after the measurement), right after
// the unmapping, and after manyLoads loads; then two differences taken within each round:
// unmapped less mapped (what the unmapping adds) and after manyLoads less no load. baselineQuery
// loads the discovery library from discoveryPath, calls it and frees it.
void measureAfterLoads(const std::string& discoveryPath, const std::function<void()>& baselineQuery,
                       const AfterLoadsSettings& settings);

} // namespace kxbench
