/*
 * Turns record views and differences into JSON documents. Small helpers build one object each for
 * a field, an entry or one side of a change; the two public writers assemble these into a tree and
 * hand it to writeJson, the single place where text is produced. The ordered JSON type keeps
 * members in the order they are added here, so the order of the initializers is the order in the
 * output.
 */
#include "RecordJson.h"

#include "ByteText.h"
#include "EntryStatus.h"
#include "JsonSchema.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace kxquery {
namespace {

using Json = nlohmann::ordered_json;
using namespace json;

Json fieldJson(const FieldView& field) {
    Json json{{kOffset, field.offset},
              {kWidth, field.width},
              {kName, field.name},
              {kHex, hexString(field.bytes, "")},
              {kRead, field.read}};
    // Both members are left out when no key selects the field, unlike in sideJson, which writes
    // them as null.
    if (field.answer) {
        json[kKey] = field.answer->key;
        json[kValue] = field.answer->value;
    }
    if (!field.note.empty()) {
        json[kNote] = field.note;
    }
    return json;
}

Json entryJson(const EntryView& entry) {
    const std::vector<unsigned char> code(entry.code.begin(), entry.code.end());
    // The readable code shows unprintable bytes as dots, so the hex is needed to tell them apart:
    // 41 00 42 43 gives "A.BC" and "41004243".
    return Json{{kCode, printableCode(entry.code)},
                {kCodeHex, hexString(code, "")},
                {kStatus, statusName(entry.status)},
                {kNote, entry.note}};
}

Json sideJson(const FieldView& field) {
    // Wrapping both branches in Json gives the conditional one type, and the null keeps the two
    // sides of a change alike in shape even when just one has an answer.
    return Json{{kHex, hexString(field.bytes, "")},
                {kKey, field.answer ? Json(field.answer->key) : Json(nullptr)},
                {kValue, field.answer ? Json(field.answer->value) : Json(nullptr)}};
}

Json changesJson(const std::vector<FieldView>& first, const std::vector<FieldView>& second,
                 const std::vector<std::size_t>& indices) {
    // Made an array explicitly: a default Json is null, and no changes must print as [].
    Json changes = Json::array();
    for (std::size_t index : indices) {
        // Offset, width and name are taken from the first record for both sides, so the two lists
        // must describe the same fields at the same indices.
        const FieldView& field = first[index];
        changes.push_back(
            Json{{kOffset, field.offset},
                 {kWidth, field.width},
                 {kName, field.name},
                 {kDifferingOffsets, differingOffsets(field, second[index])},
                 {kRecords, Json::array({sideJson(field), sideJson(second[index])})}});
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
        Json json{{kIndex, entry.index}, {kOffset, entry.offset}};
        // Appends the entry's members after index and offset, which entryJson leaves out because a
        // comparison states them once for both records.
        json.update(entryJson(entry));
        Json entryFields = Json::array();
        for (const FieldView& field : entry.fields) {
            entryFields.push_back(fieldJson(field));
        }
        json[kFields] = std::move(entryFields);
        components.push_back(std::move(json));
    }
    writeJson(Json{{kFields, std::move(fields)}, {kComponents, std::move(components)}}, out);
}

void writeDifferenceJson(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, std::ostream& out) {
    const RecordView& first = difference.records[0];
    const RecordView& second = difference.records[1];
    Json components = Json::array();
    for (const EntryDifference& entry : difference.entries) {
        // The entry number is a position in both records' entry lists, and entry.fields in turn
        // holds positions within that entry's fields.
        const EntryView& entryA = first.entries[entry.entry];
        const EntryView& entryB = second.entries[entry.entry];
        components.push_back(
            Json{{kIndex, entryA.index},
                 {kOffset, entryA.offset},
                 {kRecords, Json::array({entryJson(entryA), entryJson(entryB)})},
                 {kFields, changesJson(entryA.fields, entryB.fields, entry.fields)}});
    }
    // Written for equal records too, so a script can read the equal member instead of handling
    // missing output.
    writeJson(Json{{kEqual, difference.empty()},
                   {kFiles, Json::array({names[0], names[1]})},
                   {kFields, changesJson(first.fields, second.fields, difference.fields)},
                   {kComponents, std::move(components)}},
              out);
}

} // namespace kxquery
