#pragma once

// The component keys of tests/support/component-key-cases.txt with the provider's answer for
// each: the cases that the provider's lookup is tested on and that kxquery's help and the
// package README show. The including target defines KX_COMPONENT_KEY_CASES_FILE, the file's
// path.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kxtest {

struct ComponentKeyCase {
    std::string key;
    std::optional<std::string> value; // nothing where the provider answers false
};

inline std::vector<ComponentKeyCase> componentKeyCases() {
    std::ifstream file(KX_COMPONENT_KEY_CASES_FILE);
    std::vector<ComponentKeyCase> cases;
    for (std::string line; std::getline(file, line);) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) {
            continue;
        }
        const std::string answer = line.substr(tab + 1);
        cases.push_back({line.substr(0, tab),
                         answer == "none" ? std::nullopt
                                          : std::optional<std::string>(
                                                answer == "empty" ? std::string() : answer)});
    }
    return cases;
}

} // namespace kxtest
