/*
 * Prints a finished list of answers: values go to out, as KEY=VALUE lines or as one JSON document,
 * and keys without a value are named on err afterwards by one shared helper, so both formats
 * report them alike. Both JSON writers end in writeDocument, which sets the indentation and the
 * handling of bad bytes. A query that failed has keys but no answers, so its document is built
 * from the keys and the failure.
 */
#include "ValueReport.h"

#include "KeyCatalog.h"
#include "tools/kxquery/console/ByteText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kxquery {
namespace {

// Without the replace handler dump would throw on a value that is not valid UTF-8.
void writeDocument(const nlohmann::ordered_json& document, std::ostream& out) {
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void reportUnanswered(const std::vector<Answer>& answers, std::ostream& err) {
    for (const Answer& answer : answers) {
        if (!answer.value) {
            // Stays empty for a known key that merely has no value.
            const std::optional<std::string> meant = closestKey(answer.key);
            err << "kxquery: no value for key \"" << escapedText(answer.key) << '"'
                << (meant ? "; did you mean \"" + *meant + "\"?" : std::string()) << '\n';
        }
    }
}

} // namespace

void writePlain(const std::vector<Answer>& answers, bool escaped, std::ostream& out,
                std::ostream& err) {
    for (const Answer& answer : answers) {
        if (answer.value) {
            out << (escaped ? escapedText(answer.key) : answer.key) << '='
                << (escaped ? escapedText(*answer.value) : *answer.value) << '\n';
        }
    }
    reportUnanswered(answers, err);
}

void writeJson(const std::vector<Answer>& answers, std::ostream& out, std::ostream& err) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Answer& answer : answers) {
        // A repeated key keeps its first place and takes its last value.
        object[answer.key] = answer.value ? nlohmann::ordered_json(*answer.value) : nullptr;
    }
    writeDocument(object, out);
    reportUnanswered(answers, err);
}

void writeFailureJson(const std::vector<std::string>& keys, const QueryFailure& failure,
                      std::ostream& out) {
    nlohmann::ordered_json reason = {{"message", failure.message}};
    if (failure.logLine) {
        reason["logLine"] = *failure.logLine;
    }
    // Starting from object() prints {} for an empty list of keys, not null.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const std::string& key : keys) {
        values[key] = nullptr;
    }
    writeDocument({{"failure", reason}, {"values", values}}, out);
}

// True for an empty list.
bool allAnswered(const std::vector<Answer>& answers) {
    return std::all_of(answers.begin(), answers.end(),
                       [](const Answer& answer) { return answer.value.has_value(); });
}

} // namespace kxquery
