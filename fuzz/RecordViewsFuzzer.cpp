// Feeds arbitrary pairs of records through kxquery --explain and --compare and checks what a
// terminal and a script receive. Input: record A, record B (448 bytes each, zero-padded when
// shorter), then three bytes choosing a part of the records (one of the record's own fields or
// one component entry), a field of that entry, and a writer (0 when absent).
//
// The views and the comparison are built part by part, and each input builds and checks the
// part it chooses: its view holds the records' bytes field by field, and the comparison names
// exactly the fields and entries whose bytes, value or status differ, which is the same
// whichever record comes first, and nothing when the records are the same. One writer then
// gets that part, an entry cut to the chosen field: the text without colour holds printable
// ASCII and line ends only, and a JSON document is valid JSON. Each writer treats every field
// and entry on its own, so over many inputs this tries all that whole views would, at a small
// share of the cost of building, writing and parsing both records whole for every input.

#include "tools/kxquery/record/RecordExplain.h"
#include "tools/kxquery/record/RecordJson.h"
#include "tools/kxquery/record/RecordLayout.h"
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

using Records = std::array<kx::KxSystemInfo, 2>;
using Views = std::array<kxquery::RecordView, 2>;

const std::array<std::string, 2> kNames = {"a.record", "b.record"};
constexpr std::size_t kComponentsOffset = offsetof(kx::KxSystemInfo, components);
constexpr std::size_t kParts = kxquery::kComponentsRow + kx::kComponentCount;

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

// The field lies at the offset of its row and holds the record's bytes (base) there.
void requireHoldsBytes(const kxquery::FieldView& field, const unsigned char* base,
                       std::size_t offset) {
    require(field.offset == offset && field.width == field.bytes.size() && field.width > 0);
    require(std::equal(field.bytes.begin(), field.bytes.end(), base + field.offset));
}

// The entry's fields follow each other from its start to its end.
void requireHoldsEntry(const kxquery::EntryView& entry, const unsigned char* base,
                       std::size_t index) {
    const std::size_t start = kComponentsOffset + index * sizeof(kx::KxComponentEntry);
    require(entry.index == index && entry.offset == start);
    require(std::equal(entry.code.begin(), entry.code.end(), base + start));
    std::size_t next = start;
    for (const kxquery::FieldView& field : entry.fields) {
        requireHoldsBytes(field, base, next);
        next += field.width;
    }
    require(next == start + sizeof(kx::KxComponentEntry));
}

// The chosen part of each record, checked against the record's bytes.
Views viewPart(const Records& records, std::size_t part) {
    Views views;
    for (std::size_t side = 0; side < records.size(); ++side) {
        const unsigned char* base = kx::recordBytes(records[side]);
        if (part < kxquery::kComponentsRow) {
            views[side].fields.push_back(kxquery::explainField(records[side], part));
            requireHoldsBytes(views[side].fields[0], base,
                              kxquery::kRecordLayout[part].span.offset);
        } else {
            const std::size_t index = part - kxquery::kComponentsRow;
            views[side].entries.push_back(kxquery::explainEntry(records[side], index));
            requireHoldsEntry(views[side].entries[0], base, index);
        }
    }
    return views;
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

void requireNamesWhatDiffers(const kxquery::RecordDifference& difference) {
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
}

bool partBytesDiffer(const Records& records, std::size_t part) {
    const kx::FieldSpan span =
        part < kxquery::kComponentsRow
            ? kxquery::kRecordLayout[part].span
            : kx::FieldSpan{kComponentsOffset +
                                (part - kxquery::kComponentsRow) * sizeof(kx::KxComponentEntry),
                            sizeof(kx::KxComponentEntry)};
    return std::memcmp(kx::recordBytes(records[0]) + span.offset,
                       kx::recordBytes(records[1]) + span.offset, span.width) != 0;
}

// The part as a writer gets it: an entry with only one of its fields, a field as it is.
kxquery::RecordDifference cut(kxquery::RecordDifference difference, std::size_t entryField) {
    if (difference.records[0].entries.empty()) {
        return difference;
    }
    for (kxquery::RecordView& view : difference.records) {
        std::vector<kxquery::FieldView>& fields = view.entries[0].fields;
        fields = {std::move(fields[entryField % fields.size()])};
    }
    return kxquery::compareViews(std::move(difference.records));
}

std::string recordText(const kxquery::RecordDifference& difference) {
    std::ostringstream text;
    kxquery::writeRecordText(difference.records[0], kxquery::kPlainText, text);
    return text.str();
}

std::string differenceText(const kxquery::RecordDifference& difference) {
    std::ostringstream text;
    kxquery::writeDifferenceText(difference, kNames, kxquery::kPlainText, text);
    return text.str();
}

std::string recordJson(const kxquery::RecordDifference& difference) {
    std::ostringstream json;
    kxquery::writeRecordJson(difference.records[0], json);
    return json.str();
}

std::string differenceJson(const kxquery::RecordDifference& difference) {
    std::ostringstream json;
    kxquery::writeDifferenceJson(difference, kNames, json);
    return json.str();
}

// Checked as JSON without building the document: what a script's parser accepts.
bool validJson(const std::string& text) {
    return nlohmann::json::accept(text);
}

struct Writer {
    std::string (*write)(const kxquery::RecordDifference&);
    bool (*holds)(const std::string&); // what the output's reader relies on
    bool silentWhenEqual;              // nothing at all when nothing differs
};

// One writer an input: each costs more than building the part, a JSON document's parse most.
constexpr std::array<Writer, 4> kWriters{{
    {recordText, safeForATerminal, false},
    {differenceText, safeForATerminal, true},
    {recordJson, validJson, false},
    {differenceJson, validJson, false},
}};

void requireWriterHolds(const Writer& writer, const kxquery::RecordDifference& difference,
                        bool sameRecords) {
    const std::string output = writer.write(difference);
    require(writer.holds(output));
    require(!(sameRecords && writer.silentWhenEqual) || output.empty());
}

// The byte at position, or 0 past the input's end.
std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t position) {
    return position < size ? data[position] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Records records{};
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::size_t start = std::min(size, index * sizeof(kx::KxSystemInfo));
        std::memcpy(&records[index], data + start,
                    std::min(size - start, sizeof(kx::KxSystemInfo)));
    }
    const bool sameRecords = std::memcmp(&records[0], &records[1], sizeof(kx::KxSystemInfo)) == 0;
    const std::size_t tail = 2 * sizeof(kx::KxSystemInfo);
    const std::size_t part = byteAt(data, size, tail) % kParts;

    kxquery::RecordDifference difference = kxquery::compareViews(viewPart(records, part));
    requireNamesWhatDiffers(difference);
    // Every byte lies in a field, and a field's value depends on its bytes alone; an entry's
    // status depends on the entries before it too.
    if (partBytesDiffer(records, part)) {
        require(!difference.empty());
    } else if (part < kxquery::kComponentsRow) {
        require(difference.empty());
    }
    require(!sameRecords || difference.empty());

    const kxquery::RecordDifference written =
        cut(std::move(difference), byteAt(data, size, tail + 1));
    requireWriterHolds(kWriters[byteAt(data, size, tail + 2) % kWriters.size()], written,
                       sameRecords);
    return 0;
}
