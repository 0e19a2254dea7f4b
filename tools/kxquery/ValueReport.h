#pragma once

// How kxquery prints what the provider answered.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kxquery {

struct Answer {
    std::string key;
    std::optional<std::string> value; // none when the provider gave no value
};

// "KEY=VALUE" lines with the value's bytes as they are; keys without a value are named on err.
void writePlain(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err);

// One JSON object, key to value or null. Bytes that are not valid UTF-8 become U+FFFD, so
// the output is always valid JSON. A key asked twice appears once.
void writeJson(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err);

bool allAnswered(const std::vector<Answer>& answers);

} // namespace kxquery
