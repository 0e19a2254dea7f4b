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

// "KEY=VALUE" lines, the value's bytes as they are or, where escaped (on a console), through
// escapedText; keys without a value are named on err, with the known key each was probably
// meant to be.
void writePlain(const std::vector<Answer>& answers, bool escaped, std::ostream& out,
                std::ostream& err);

// One JSON object, key to value or null. Bytes that are not valid UTF-8 become U+FFFD, so
// the output is always valid JSON. A key asked twice appears once. Keys without a value
// are named on err as writePlain names them.
void writeJson(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err);

bool allAnswered(const std::vector<Answer>& answers);

// A query that failed as a whole: what kxquery writes to standard error, line by line without
// "kxquery: ", and the provider's log line when the discovery library failed.
struct QueryFailure {
    std::vector<std::string> message;
    std::optional<std::string> logLine;
};

// With --json, the one document even when the query fails: {"failure": {...}, "values": {key:
// null, ...}}, each key asked once, so that a script that keeps standard output still gets
// JSON, and the reason with it.
void writeFailureJson(const std::vector<std::string>& keys, const QueryFailure& failure,
                      std::ostream& out);

} // namespace kxquery
