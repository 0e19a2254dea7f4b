/*
 * Prints a list of answers as lines or as one JSON object, then names the unanswered keys on the
 * error stream, so that standard output carries just the data. An answer counts as given when its
 * optional holds a value, even an empty one.
 */
#include "ValueReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kxquery {
namespace {

void reportUnanswered(const std::vector<Answer>& answers, std::ostream& err) {
    for (const Answer& answer : answers) {
        if (!answer.value) {
            err << "kxquery: no value for key \"" << answer.key << "\"\n";
        }
    }
}

} // namespace

void writePlain(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err) {
    for (const Answer& answer : answers) {
        if (answer.value) {
            // An empty value prints as "KEY=", while a missing one prints no line here.
            out << answer.key << '=' << *answer.value << '\n';
        }
    }
    reportUnanswered(answers, err);
}

void writeJson(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Answer& answer : answers) {
        // For a key asked twice, the later answer overwrites the value but the key keeps its first
        // position.
        object[answer.key] = answer.value ? nlohmann::ordered_json(*answer.value) : nullptr;
    }
    out << object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    reportUnanswered(answers, err);
}

bool allAnswered(const std::vector<Answer>& answers) {
    // True for an empty list.
    return std::all_of(answers.begin(), answers.end(),
                       [](const Answer& answer) { return answer.value.has_value(); });
}

} // namespace kxquery
