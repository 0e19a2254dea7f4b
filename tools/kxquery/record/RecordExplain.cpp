#include "RecordExplain.h"

#include "RecordLayout.h"
#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "provider/KeyedField.h"
#include "provider/RecordBytes.h"
#include "provider/TextForms.h"
#include "provider/interface/KxSystemInfo.h"
#include "tools/kxquery/query/KeyCatalog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kxquery {
namespace {

constexpr std::string_view kNoNulNote = "no NUL: the value is the whole field";

// Matches offset and width together. The result points into keys, so that array must outlive it;
// null means that no key selects the span.
template <std::size_t N>
const kx::KeyedField* findKeyFor(const std::array<kx::KeyedField, N>& keys, kx::FieldSpan span) {
    const auto row = std::find_if(keys.begin(), keys.end(), [span](const kx::KeyedField& key) {
        return sameSpan(key.field, span);
    });
    return row == keys.end() ? nullptr : &*row;
}

// A text field that fills its whole width carries no NUL: easy to mistake for a cut value.
std::string_view noteFor(const kx::KeyedField& key, const unsigned char* bytes) {
    // In a text field four bytes wide, "ABC" and a NUL gets no note, while "ABCD" does. Other
    // forms are left out, since a NUL does not end their value.
    const bool unterminated =
        key.form == kx::TextForm::Text &&
        std::find(bytes, bytes + key.field.width, '\0') == bytes + key.field.width;
    return unterminated ? kNoNulNote : std::string_view();
}

// One field at recordOffset + row offset; base is where the key's offsets count from.
FieldView viewField(const unsigned char* base, std::size_t baseOffset, const LayoutField& row,
                    const kx::KeyedField* key, std::string keyText) {
    const unsigned char* bytes = base + row.span.offset;
    FieldView view{baseOffset + row.span.offset,
                   row.span.width,
                   row.name,
                   std::vector<unsigned char>(bytes, bytes + row.span.width),
                   std::nullopt,
                   key != nullptr,
                   std::string_view()};
    if (key != nullptr) {
        // formatField takes base, not bytes: key->field carries its own offset, which would
        // otherwise be counted twice.
        view.answer = KeyedValue{std::move(keyText), kx::formatField(base, key->field, key->form)};
        view.note = noteFor(*key, bytes);
    }
    return view;
}

// Little-endian, so the bytes "WCO$" (57 43 4F 24) give 0x244F4357, comparable with storedCode.
std::uint32_t storedCode(const unsigned char* entry) {
    return kx::readLe32(entry + offsetof(kx::KxComponentEntry, code));
}

const kx::ComponentCode* findStoredCode(std::uint32_t code) {
    const auto row =
        std::find_if(kx::kComponentCodes.begin(), kx::kComponentCodes.end(),
                     [code](const kx::ComponentCode& c) { return c.storedCode == code; });
    return row == kx::kComponentCodes.end() ? nullptr : &*row;
}

// A code spelt as a key writes it (".WCOD." -> "WCOD") where the firmware stores another one.
const kx::ComponentCode* findKeySpelling(std::uint32_t code) {
    const std::string text = storedSpelling(code);
    const auto row =
        std::find_if(kx::kComponentCodes.begin(), kx::kComponentCodes.end(),
                     [&text](const kx::ComponentCode& c) {
                         // The second test keeps out codes whose two spellings agree, where the
                         // key's spelling is also the right one to store. An entry holding "WCOD"
                         // matches, because its code is stored as "WCO$".
                         return keySpelling(c) == text && storedSpelling(c.storedCode) != text;
                     });
    return row == kx::kComponentCodes.end() ? nullptr : &*row;
}

// selectedBy is set only with Selected and is null for the other statuses; explainEntry relies on
// this to decide whether fields get keys.
struct EntryVerdict {
    EntryStatus status;
    std::string note;
    const kx::ComponentCode* selectedBy;
};

// What a key makes of entry index: the provider answers from the first entry with a code.
EntryVerdict judgeEntry(const kx::KxSystemInfo& record, std::size_t index) {
    const unsigned char* entries = kx::recordBytes(record) + offsetof(kx::KxSystemInfo, components);
    const unsigned char* entry = entries + index * sizeof(kx::KxComponentEntry);
    // The whole entry must be zero. One with a zero code but other bytes set goes on to the code
    // lookup.
    if (std::all_of(entry, entry + sizeof(kx::KxComponentEntry),
                    [](unsigned char byte) { return byte == 0; })) {
        return {EntryStatus::Empty, "empty", nullptr};
    }
    const std::uint32_t code = storedCode(entry);
    if (const kx::ComponentCode* known = findStoredCode(code)) {
        // Stops at the first match, so with one code in entries 0, 2 and 5, entry 0 is selected
        // and both others name entry 0. Repeated unknown codes never get here and stay Unknown.
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (storedCode(entries + earlier * sizeof(kx::KxComponentEntry)) == code) {
                return {EntryStatus::Shadowed,
                        "not selected: entry " + std::to_string(earlier) + " has the same code",
                        nullptr};
            }
        }
        return {EntryStatus::Selected, "selected by the " + std::string(known->keyText) + " keys",
                known};
    }
    // Tried only after the stored codes, so a code that the provider does find is never called
    // misspelled.
    if (const kx::ComponentCode* spelling = findKeySpelling(code)) {
        return {EntryStatus::Misspelled,
                "not selected: keys ask for " + storedSpelling(spelling->storedCode), nullptr};
    }
    return {EntryStatus::Unknown, "unknown code", nullptr};
}

// The answer counts as well as the bytes: a field with equal bytes still differs when its entry is
// selected in one record and shadowed in the other. The name, read and note are not compared.
bool sameField(const FieldView& a, const FieldView& b) {
    return a.bytes == b.bytes && a.answer == b.answer;
}

// Both lists must have the same length and order, as b is indexed by a's positions.
std::vector<std::size_t> differingFields(const std::vector<FieldView>& a,
                                         const std::vector<FieldView>& b) {
    std::vector<std::size_t> indices;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (!sameField(a[index], b[index])) {
            indices.push_back(index);
        }
    }
    return indices;
}

} // namespace

FieldView explainField(const kx::KxSystemInfo& record, std::size_t row) {
    const LayoutField& layout = kRecordLayout[row];
    const kx::KeyedField* key = findKeyFor(kx::kFixedKeys, layout.span);
    return viewField(kx::recordBytes(record), 0, layout, key,
                     key == nullptr ? std::string() : std::string(key->keyText));
}

EntryView explainEntry(const kx::KxSystemInfo& record, std::size_t index) {
    const std::size_t offset =
        offsetof(kx::KxSystemInfo, components) + index * sizeof(kx::KxComponentEntry);
    const unsigned char* entry = kx::recordBytes(record) + offset;
    EntryVerdict verdict = judgeEntry(record, index);
    EntryView view{index,
                   offset,
                   {entry[0], entry[1], entry[2], entry[3]},
                   verdict.status,
                   std::move(verdict.note),
                   {}};
    view.fields.reserve(kEntryLayout.size());
    for (const LayoutField& row : kEntryLayout) {
        // A shadowed entry may hold the same code and fields as the selected one, but gets no
        // keys, because no key would return its values.
        const kx::KeyedField* key =
            verdict.selectedBy == nullptr ? nullptr : findKeyFor(kx::kComponentFields, row.span);
        FieldView field =
            viewField(entry, offset, row, key,
                      key == nullptr ? std::string() : componentKey(*verdict.selectedBy, *key));
        // Every entry's code is compared with the keys' codes, whichever entry answers.
        field.read = field.read || sameSpan(row.span, KX_FIELD(kx::KxComponentEntry, code));
        view.fields.push_back(std::move(field));
    }
    return view;
}

RecordView explainRecord(const kx::KxSystemInfo& record) {
    RecordView view;
    view.fields.reserve(kComponentsRow);
    // Covers rows 0 to 18; row 19 is the component table, which the second loop takes apart.
    for (std::size_t row = 0; row < kComponentsRow; ++row) {
        view.fields.push_back(explainField(record, row));
    }
    view.entries.reserve(kx::kComponentCount);
    for (std::size_t index = 0; index < kx::kComponentCount; ++index) {
        view.entries.push_back(explainEntry(record, index));
    }
    return view;
}

RecordDifference compareRecords(const kx::KxSystemInfo& first, const kx::KxSystemInfo& second) {
    return compareViews({explainRecord(first), explainRecord(second)});
}

RecordDifference compareViews(std::array<RecordView, 2> views) {
    // The references below are taken after this move and point into the result, since views no
    // longer holds the records.
    RecordDifference difference{std::move(views), {}, {}};
    const RecordView& a = difference.records[0];
    const RecordView& b = difference.records[1];
    difference.fields = differingFields(a.fields, b.fields);
    for (std::size_t index = 0; index < a.entries.size(); ++index) {
        const EntryView& entryA = a.entries[index];
        const EntryView& entryB = b.entries[index];
        // Notes are compared because they tell more than the status: an entry shadowed by entry 0
        // in one record and by entry 1 in the other has the same status but a different note. Two
        // different statuses never share a note.
        EntryDifference entry{index, entryA.note != entryB.note,
                              differingFields(entryA.fields, entryB.fields)};
        // An entry whose own bytes are equal is still listed when a change in an earlier entry
        // alters its verdict.
        if (entry.statusDiffers || !entry.fields.empty()) {
            difference.entries.push_back(std::move(entry));
        }
    }
    return difference;
}

// Both views must have the same width. For a field at offset 8 with bytes 01 02 and 01 03, the
// result is 9 alone.
std::vector<std::size_t> differingOffsets(const FieldView& first, const FieldView& second) {
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < first.bytes.size(); ++index) {
        if (first.bytes[index] != second.bytes[index]) {
            offsets.push_back(first.offset + index);
        }
    }
    return offsets;
}

} // namespace kxquery
