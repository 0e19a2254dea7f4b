#pragma once

// A record taken apart the way the provider sees it: each field with its bytes and, where a
// key selects it, the key and the value the provider gives for it; each component entry with
// what the keys make of it. And the difference between two records in the same terms.

#include "EntryStatus.h"
#include "provider/interface/KxSystemInfo.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

struct KeyedValue {
    std::string key;
    std::string value;
};

inline bool operator==(const KeyedValue& a, const KeyedValue& b) {
    return a.key == b.key && a.value == b.value;
}

struct FieldView {
    std::size_t offset; // from the start of the record
    std::size_t width;
    std::string_view name;
    std::vector<unsigned char> bytes;
    std::optional<KeyedValue> answer; // the key that selects this field, and its value
    bool read;                        // whether the provider looks at these bytes at all
    std::string_view note;            // what a reader might otherwise miss, or empty
};

struct EntryView {
    std::size_t index;
    std::size_t offset;
    std::array<unsigned char, 4> code;
    EntryStatus status;
    std::string note; // e.g. "not selected: entry 0 has the same code"
    std::vector<FieldView> fields;
};

struct RecordView {
    std::vector<FieldView> fields; // the record's own fields, without the component table
    std::vector<EntryView> entries;
};

RecordView explainRecord(const kx::KxSystemInfo& record);

// The pieces of explainRecord: row (below kComponentsRow) of the record's own fields, and
// component entry index, whose status depends on the entries before it.
FieldView explainField(const kx::KxSystemInfo& record, std::size_t row);
EntryView explainEntry(const kx::KxSystemInfo& record, std::size_t index);

struct EntryDifference {
    std::size_t entry;
    bool statusDiffers;
    std::vector<std::size_t> fields; // indices into EntryView::fields
};

// The fields and entries of two records that differ in their bytes or in what a key gives.
struct RecordDifference {
    std::array<RecordView, 2> records;
    std::vector<std::size_t> fields; // indices into RecordView::fields
    std::vector<EntryDifference> entries;

    bool empty() const { return fields.empty() && entries.empty(); }
};

RecordDifference compareRecords(const kx::KxSystemInfo& first, const kx::KxSystemInfo& second);

// The same for views of two records that hold the same fields and entries, each in the same
// place: whole views, or the same part of each.
RecordDifference compareViews(std::array<RecordView, 2> views);

// The offsets, from the start of the record, of the bytes in which two views of one field
// differ; none when only what a key gives differs.
std::vector<std::size_t> differingOffsets(const FieldView& first, const FieldView& second);

} // namespace kxquery
