#pragma once

// What kxbench's command line sets: how many pairs and rounds each measurement runs, and how.

#include <string>
#include <vector>

namespace kxbench {

struct Settings {
    int rounds = 400;
    int threadRounds = 12;
    int roundMilliseconds = 400;
    std::vector<int> threadCounts = {1, 2, 4, 8};
    int loadsBetween = 0;
    bool kindBlocks = false;
    bool afterLoads = false;
    int manyLoads = 11;
    std::string threadKind = "mixed";
    bool unheld = false;
    bool showPairs = false;
};

} // namespace kxbench
