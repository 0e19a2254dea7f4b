#include "RecordJson.h"

#include "EntryStatus.h"
#include "tools/kxquery/console/ByteText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace kxquery {
namespace {

using Json = nlohmann::ordered_json;

Json fieldJson(const FieldView& field) {
    Json json{{"offset", field.offset},
              {"width", field.width},
              {"name", field.name},
              {"hex", hexString(field.bytes, "")},
              {"read", field.read}};
    if (field.answer) {
        json["key"] = field.answer->key;
        json["value"] = field.answer->value;
    }
    if (!field.note.empty()) {
        json["note"] = field.note;
    }
    return json;
}

Json entryJson(const EntryView& entry) {
    const std::vector<unsigned char> code(entry.code.begin(), entry.code.end());
    return Json{{"code", printableCode(entry.code)},
                {"codeHex", hexString(code, "")},
                {"status", statusName(entry.status)},
                {"note", entry.note}};
}

Json sideJson(const FieldView& field) {
    return Json{{"hex", hexString(field.bytes, "")},
                {"key", field.answer ? Json(field.answer->key) : Json(nullptr)},
                {"value", field.answer ? Json(field.answer->value) : Json(nullptr)}};
}

Json changesJson(const std::vector<FieldView>& first, const std::vector<FieldView>& second,
                 const std::vector<std::size_t>& indices) {
    Json changes = Json::array();
    for (std::size_t index : indices) {
        const FieldView& field = first[index];
        changes.push_back(
            Json{{"offset", field.offset},
                 {"width", field.width},
                 {"name", field.name},
                 {"differingOffsets", differingOffsets(field, second[index])},
                 {"records", Json::array({sideJson(field), sideJson(second[index])})}});
    }
    return changes;
}

// Bytes that are not valid UTF-8 become U+FFFD, so the output is always valid JSON.
void writeJson(const Json& json, std::ostream& out) {
    out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace

void writeRecordJson(const RecordView& record, std::ostream& out) {
    Json fields = Json::array();
    for (const FieldView& field : record.fields) {
        fields.push_back(fieldJson(field));
    }
    Json components = Json::array();
    for (const EntryView& entry : record.entries) {
        Json json{{"index", entry.index}, {"offset", entry.offset}};
        json.update(entryJson(entry));
        Json entryFields = Json::array();
        for (const FieldView& field : entry.fields) {
            entryFields.push_back(fieldJson(field));
        }
        json["fields"] = std::move(entryFields);
        components.push_back(std::move(json));
    }
    writeJson(Json{{"fields", std::move(fields)}, {"components", std::move(components)}}, out);
}

void writeDifferenceJson(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, std::ostream& out) {
    const RecordView& first = difference.records[0];
    const RecordView& second = difference.records[1];
    Json components = Json::array();
    for (const EntryDifference& entry : difference.entries) {
        const EntryView& entryA = first.entries[entry.entry];
        const EntryView& entryB = second.entries[entry.entry];
        components.push_back(
            Json{{"index", entryA.index},
                 {"offset", entryA.offset},
                 {"records", Json::array({entryJson(entryA), entryJson(entryB)})},
                 {"fields", changesJson(entryA.fields, entryB.fields, entry.fields)}});
    }
    writeJson(Json{{"equal", difference.empty()},
                   {"files", Json::array({names[0], names[1]})},
                   {"fields", changesJson(first.fields, second.fields, difference.fields)},
                   {"components", std::move(components)}},
              out);
}

} // namespace kxquery
