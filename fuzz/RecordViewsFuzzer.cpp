// Feeds arbitrary pairs of records through kxquery --explain and --compare and checks what a
// terminal and a script receive. Input: record A, record B (448 bytes each, zero-padded when
// shorter), then three bytes choosing a field of the record, a component entry and a field of
// that entry (0 when absent).
//
// Each input builds the model once, the comparison of A with B, and checks it directly: the
// views hold the records' bytes field by field, and the comparison names exactly the fields and
// entries whose bytes, value or status differ, which is the same whichever record comes first,
// and nothing when the records are the same. The writers then get the chosen fields and entry
// of that model, with their comparison: the text without colour holds printable ASCII and line
// ends only, and both JSON documents are valid JSON. Each writer treats every field and entry
// on its own, so a cut of the model tries all that a whole view would, at a small share of the
// cost of writing and parsing every field of both records.

#include "tools/kxquery/record/RecordExplain.h"
#include "tools/kxquery/record/RecordJson.h"
#include "tools/kxquery/record/RecordText.h"

#include "provider/RecordBytes.h"
#include "provider/interface/KxSystemInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::array<std::string, 2> kNames = {"a.record", "b.record"};
constexpr std::size_t kComponentsOffset = offsetof(kx::KxSystemInfo, components);

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Printable ASCII and line ends only: nothing a terminal would act on.
bool safeForATerminal(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char character) {
        const auto byte = static_cast<unsigned char>(character);
        return byte == '\n' || (byte >= 0x20 && byte < 0x7f);
    });
}

// The fields follow each other from start to end, each with the bytes of the record (base)
// at its offset.
void requireTiles(const std::vector<kxquery::FieldView>& fields, const unsigned char* base,
                  std::size_t start, std::size_t end) {
    std::size_t next = start;
    for (const kxquery::FieldView& field : fields) {
        require(field.offset == next && field.width == field.bytes.size() && field.width > 0);
        require(std::equal(field.bytes.begin(), field.bytes.end(), base + field.offset));
        next += field.width;
    }
    require(next == end);
}

void requireHoldsRecord(const kxquery::RecordView& view, const kx::KxSystemInfo& record) {
    const unsigned char* base = kx::recordBytes(record);
    requireTiles(view.fields, base, 0, kComponentsOffset);
    require(view.entries.size() == kx::kComponentCount);
    for (std::size_t index = 0; index < view.entries.size(); ++index) {
        const kxquery::EntryView& entry = view.entries[index];
        const std::size_t start = kComponentsOffset + index * sizeof(kx::KxComponentEntry);
        require(entry.index == index && entry.offset == start);
        require(std::equal(entry.code.begin(), entry.code.end(), base + start));
        requireTiles(entry.fields, base, start, start + sizeof(kx::KxComponentEntry));
    }
}

bool differ(const kxquery::FieldView& a, const kxquery::FieldView& b) {
    return a.bytes != b.bytes || !(a.answer == b.answer);
}

// The indices of the fields that differ: a relation that does not depend on the order.
std::vector<std::size_t> differingFields(const std::vector<kxquery::FieldView>& a,
                                         const std::vector<kxquery::FieldView>& b) {
    std::vector<std::size_t> indices;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (differ(a[index], b[index])) {
            indices.push_back(index);
        }
    }
    return indices;
}

void requireNamesWhatDiffers(const kxquery::RecordDifference& difference, bool sameBytes) {
    const kxquery::RecordView& a = difference.records[0];
    const kxquery::RecordView& b = difference.records[1];
    require(difference.fields == differingFields(a.fields, b.fields));
    std::size_t listed = 0;
    for (std::size_t index = 0; index < a.entries.size(); ++index) {
        const kxquery::EntryView& entryA = a.entries[index];
        const kxquery::EntryView& entryB = b.entries[index];
        const bool statusDiffers = entryA.status != entryB.status || entryA.note != entryB.note;
        const std::vector<std::size_t> fields = differingFields(entryA.fields, entryB.fields);
        if (!statusDiffers && fields.empty()) {
            continue;
        }
        require(listed < difference.entries.size());
        const kxquery::EntryDifference& entry = difference.entries[listed++];
        require(entry.entry == index && entry.statusDiffers == statusDiffers &&
                entry.fields == fields);
    }
    require(listed == difference.entries.size());
    // Every byte lies in a field, so records that differ anywhere differ in a field.
    require(difference.empty() == sameBytes);
}

// Which field of the record, which entry and which of its fields the writers get.
struct Choice {
    std::size_t field;
    std::size_t entry;
    std::size_t entryField;
};

kxquery::RecordView cut(const kxquery::RecordView& view, const Choice& choice) {
    kxquery::EntryView entry = view.entries[choice.entry];
    entry.fields = {entry.fields[choice.entryField]};
    return kxquery::RecordView{{view.fields[choice.field]}, {std::move(entry)}};
}

bool names(const std::vector<std::size_t>& indices, std::size_t index) {
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// The comparison of the cut views, taken from the whole comparison.
kxquery::RecordDifference cut(const kxquery::RecordDifference& difference, const Choice& choice) {
    kxquery::RecordDifference part{
        {cut(difference.records[0], choice), cut(difference.records[1], choice)}, {}, {}};
    if (names(difference.fields, choice.field)) {
        part.fields.push_back(0);
    }
    for (const kxquery::EntryDifference& changed : difference.entries) {
        const bool fieldDiffers = names(changed.fields, choice.entryField);
        if (changed.entry == choice.entry && (changed.statusDiffers || fieldDiffers)) {
            part.entries.push_back(
                {0, changed.statusDiffers,
                 fieldDiffers ? std::vector<std::size_t>{0} : std::vector<std::size_t>()});
        }
    }
    return part;
}

void requireWritersHold(const kxquery::RecordView& view,
                        const kxquery::RecordDifference& difference) {
    std::ostringstream text;
    kxquery::writeRecordText(view, kxquery::kPlainText, text);
    kxquery::writeDifferenceText(difference, kNames, kxquery::kPlainText, text);
    require(safeForATerminal(text.str()));

    // Checked as JSON without building the document: what a script's parser accepts.
    std::ostringstream record;
    std::ostringstream comparison;
    kxquery::writeRecordJson(view, record);
    kxquery::writeDifferenceJson(difference, kNames, comparison);
    require(nlohmann::json::accept(record.str()) && nlohmann::json::accept(comparison.str()));
}

// The byte at position, or 0 past the input's end.
std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t position) {
    return position < size ? data[position] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<kx::KxSystemInfo, 2> records{};
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::size_t start = std::min(size, index * sizeof(kx::KxSystemInfo));
        std::memcpy(&records[index], data + start,
                    std::min(size - start, sizeof(kx::KxSystemInfo)));
    }
    const bool sameBytes = std::memcmp(&records[0], &records[1], sizeof(kx::KxSystemInfo)) == 0;

    const kxquery::RecordDifference difference = kxquery::compareRecords(records[0], records[1]);
    requireHoldsRecord(difference.records[0], records[0]);
    requireHoldsRecord(difference.records[1], records[1]);
    requireNamesWhatDiffers(difference, sameBytes);

    const std::size_t tail = 2 * sizeof(kx::KxSystemInfo);
    const kxquery::RecordView& view = difference.records[0];
    const Choice choice{byteAt(data, size, tail) % view.fields.size(),
                        byteAt(data, size, tail + 1) % view.entries.size(),
                        byteAt(data, size, tail + 2) % view.entries[0].fields.size()};
    const kxquery::RecordDifference part = cut(difference, choice);
    requireWritersHold(part.records[0], part);
    if (sameBytes) {
        std::ostringstream nothing;
        kxquery::writeDifferenceText(difference, kNames, kxquery::kPlainText, nothing);
        require(nothing.str().empty());
    }
    return 0;
}
