#include "RecordJson.h"

#include "EntryStatus.h"
#include "JsonWriter.h"
#include "tools/kxquery/console/ByteText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kxquery {
namespace {

// Where a field lies: the members that open its object in both documents.
void writePlace(const FieldView& field, JsonWriter& json) {
    json.key("offset");
    json.number(field.offset);
    json.key("width");
    json.number(field.width);
    json.key("name");
    json.text(field.name);
}

// Which entry this is and where it lies: the members that open its object in both documents.
void writeEntryPlace(const EntryView& entry, JsonWriter& json) {
    json.key("index");
    json.number(entry.index);
    json.key("offset");
    json.number(entry.offset);
}

// key and value appear together or not at all, so a reader must test for them; a note appears only
// when there is one.
void writeField(const FieldView& field, JsonWriter& json) {
    json.beginObject();
    writePlace(field, json);
    json.key("hex");
    json.text(hexString(field.bytes, ""));
    json.key("read");
    json.boolean(field.read);
    if (field.answer) {
        json.key("key");
        json.text(field.answer->key);
        json.key("value");
        json.text(field.answer->value);
    }
    if (!field.note.empty()) {
        json.key("note");
        json.text(field.note);
    }
    json.endObject();
}

// The members an entry has in both documents, inside an object the caller opened.
void writeEntryMembers(const EntryView& entry, JsonWriter& json) {
    json.key("code");
    json.text(printableCode(entry.code));
    json.key("codeHex");
    json.text(hexString(std::vector<unsigned char>(entry.code.begin(), entry.code.end()), ""));
    json.key("status");
    json.text(statusName(entry.status));
    json.key("note");
    json.text(entry.note);
}

// Takes a pointer so that a missing answer can be passed as null without copying the string; it is
// used only during the call.
void writeTextOrNull(const std::string* text, JsonWriter& json) {
    if (text != nullptr) {
        json.text(*text);
    } else {
        json.null();
    }
}

// Writes all three members even without an answer, so the two sides of a change can be compared
// member by member.
void writeSide(const FieldView& field, JsonWriter& json) {
    json.beginObject();
    json.key("hex");
    json.text(hexString(field.bytes, ""));
    json.key("key");
    writeTextOrNull(field.answer ? &field.answer->key : nullptr, json);
    json.key("value");
    writeTextOrNull(field.answer ? &field.answer->value : nullptr, json);
    json.endObject();
}

// indices must be valid in both lists. The place is taken from first alone, because the same index
// means the same offset, width and name in second.
void writeChanges(const std::vector<FieldView>& first, const std::vector<FieldView>& second,
                  const std::vector<std::size_t>& indices, JsonWriter& json) {
    json.beginArray();
    for (std::size_t index : indices) {
        const FieldView& field = first[index];
        json.beginObject();
        writePlace(field, json);
        json.key("differingOffsets");
        json.beginArray();
        // Prints [] when the bytes are equal and only the key or value differs, so an empty array
        // here does not mean an unchanged field.
        for (std::size_t offset : differingOffsets(field, second[index])) {
            json.number(offset);
        }
        json.endArray();
        json.key("records");
        json.beginArray();
        // The first record's side comes first, in the order of the names under "files".
        writeSide(field, json);
        writeSide(second[index], json);
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

} // namespace

void writeRecordJson(const RecordView& record, std::ostream& out) {
    JsonWriter json(out);
    writeRecordJson(record, json);
    out << '\n';
}

void writeRecordJson(const RecordView& record, JsonWriter& json) {
    json.beginObject();
    json.key("fields");
    json.beginArray();
    for (const FieldView& field : record.fields) {
        writeField(field, json);
    }
    json.endArray();
    json.key("components");
    json.beginArray();
    for (const EntryView& entry : record.entries) {
        json.beginObject();
        writeEntryPlace(entry, json);
        writeEntryMembers(entry, json);
        json.key("fields");
        json.beginArray();
        for (const FieldView& field : entry.fields) {
            writeField(field, json);
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeDifferenceJson(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, std::ostream& out) {
    const RecordView& first = difference.records[0];
    const RecordView& second = difference.records[1];
    JsonWriter json(out);
    json.beginObject();
    json.key("equal");
    // True exactly when the "fields" and "components" arrays below are both empty.
    json.boolean(difference.empty());
    json.key("files");
    json.beginArray();
    json.text(names[0]);
    json.text(names[1]);
    json.endArray();
    json.key("fields");
    writeChanges(first.fields, second.fields, difference.fields, json);
    json.key("components");
    json.beginArray();
    for (const EntryDifference& entry : difference.entries) {
        const EntryView& entryA = first.entries[entry.entry];
        const EntryView& entryB = second.entries[entry.entry];
        json.beginObject();
        // The place is written once for both records, while code, status and note can differ and
        // so go under "records" for each side.
        writeEntryPlace(entryA, json);
        json.key("records");
        json.beginArray();
        for (const EntryView* side : {&entryA, &entryB}) {
            json.beginObject();
            writeEntryMembers(*side, json);
            json.endObject();
        }
        json.endArray();
        json.key("fields");
        // Can be an empty array: an entry shadowed by entry 0 in one record and by entry 1 in the
        // other is listed for its note alone.
        writeChanges(entryA.fields, entryB.fields, entry.fields, json);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out << '\n';
}

} // namespace kxquery
