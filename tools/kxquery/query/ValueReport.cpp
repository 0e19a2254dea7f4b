#include "ValueReport.h"

#include "KeyCatalog.h"
#include "tools/kxquery/console/ByteText.h"
#include "tools/kxquery/record/JsonWriter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kxquery {
namespace {

// Each key once, where it was first asked, with the value of its last answer.
std::vector<std::pair<std::string_view, const std::optional<std::string>*>>
onePerKey(const std::vector<Answer>& answers) {
    std::vector<std::pair<std::string_view, const std::optional<std::string>*>> members;
    std::unordered_map<std::string_view, std::size_t> positions;
    for (const Answer& answer : answers) {
        const auto [position, isNew] = positions.try_emplace(answer.key, members.size());
        if (isNew) {
            members.emplace_back(answer.key, &answer.value);
        } else {
            members[position->second].second = &answer.value;
        }
    }
    return members;
}

void writeValues(const std::vector<Answer>& answers, JsonWriter& json) {
    json.beginObject();
    for (const auto& [key, value] : onePerKey(answers)) {
        json.anyKey(key);
        if (*value) {
            json.text(**value);
        } else {
            json.null();
        }
    }
    json.endObject();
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
    JsonWriter json(out);
    writeValues(answers, json);
    out << '\n';
    reportUnanswered(answers, err);
}

void writeFailureJson(const std::vector<std::string>& keys, const QueryFailure& failure,
                      std::ostream& out) {
    JsonWriter json(out);
    json.beginObject();
    json.key("failure");
    json.beginObject();
    json.key("message");
    json.beginArray();
    for (const std::string& line : failure.message) {
        json.text(line);
    }
    json.endArray();
    if (failure.logLine) {
        json.key("logLine");
        json.text(*failure.logLine);
    }
    json.endObject();
    json.key("values");
    std::vector<Answer> unanswered;
    unanswered.reserve(keys.size());
    for (const std::string& key : keys) {
        unanswered.push_back({key, std::nullopt});
    }
    writeValues(unanswered, json);
    json.endObject();
    out << '\n';
}

// True for an empty list.
bool allAnswered(const std::vector<Answer>& answers) {
    return std::all_of(answers.begin(), answers.end(),
                       [](const Answer& answer) { return answer.value.has_value(); });
}

} // namespace kxquery
