/*
 * Turns a fuzz input into two records and three choices, then checks that kxquery's views,
 * comparison and writers agree with the records' raw bytes. Control runs through checkViewsInput:
 * it builds the chosen part for both records, checks it against the bytes, compares the two sides,
 * checks that comparison against one worked out here, and gives a cut version to one writer, whose
 * output is checked last. Findings are collected as texts rather than thrown. The order matters,
 * because the later steps index into views whose shape the first check has established.
 */
#include "RecordViewsOracle.h"

#include "tools/kxquery/record/RecordJson.h"
#include "tools/kxquery/record/RecordText.h"

#include "provider/RecordBytes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace kxfuzz {
namespace {

// The labels of the two sides in the difference writers' output. They are plain ASCII, so a
// character that fails the terminal check cannot come from them.
const std::array<std::string, 2> kNames = {"a.record", "b.record"};
constexpr std::size_t kComponentsOffset = offsetof(kx::KxSystemInfo, components);
// The choice bytes that follow the two records: part, entry field and writer. With 448-byte
// records a full input is 2 * 448 + 3 = 899 bytes.
constexpr std::size_t kChoices = 3;

// Notes a failure and carries on, so one input can report several. A caller must therefore still
// guard each access that a failed condition would make invalid.
void expect(Failures& failures, bool condition, std::string what) {
    if (!condition) {
        failures.push_back(std::move(what));
    }
}

// Printable ASCII and line ends only: nothing a terminal would act on.
bool safeForATerminal(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char character) {
        const auto byte = static_cast<unsigned char>(character);
        return byte == '\n' || (byte >= 0x20 && byte < 0x7f);
    });
}

// Checked as JSON without building the document: what a script's parser accepts.
bool validJson(const std::string& text) {
    // accept returns false on a parse error instead of throwing. It also refuses empty text and
    // strings that are not valid UTF-8, so a raw 0xe9 byte copied from a record fails here.
    return nlohmann::json::accept(text);
}

// The field lies at offset and holds the record's bytes (base) there.
bool holdsBytes(const kxquery::FieldView& field, const unsigned char* base, std::size_t offset) {
    // The offset is compared first, so the record is read only at the place the caller expects. A
    // width of zero is refused, since an empty field would otherwise match anywhere.
    return field.offset == offset && field.width == field.bytes.size() && field.width > 0 &&
           std::equal(field.bytes.begin(), field.bytes.end(), base + field.offset);
}

// Walks the fields in order, each having to start where the one before it ended. After widths of 4
// and 2, for instance, the next field must be at start + 6, so a gap, an overlap or a swapped pair
// shows as a wrong offset.
void checkEntry(Failures& failures, const kxquery::EntryView& entry, const unsigned char* base,
                std::size_t index) {
    const std::size_t start = kComponentsOffset + index * sizeof(kx::KxComponentEntry);
    expect(failures, entry.index == index && entry.offset == start,
           "entry " + std::to_string(index) + " is not at its place");
    expect(failures, std::equal(entry.code.begin(), entry.code.end(), base + start),
           "entry " + std::to_string(index) + "'s code is not its bytes");
    std::size_t next = start;
    for (const kxquery::FieldView& field : entry.fields) {
        expect(failures, holdsBytes(field, base, next),
               "field " + std::string(field.name) + " does not hold the bytes at " +
                   std::to_string(next));
        next += field.width;
    }
    // The walk alone would accept an entry whose last fields are left out; this demands that the
    // widths add up to the whole entry. It also means that an entry without fields fails.
    expect(failures, next == start + sizeof(kx::KxComponentEntry),
           "entry " + std::to_string(index) + "'s fields end at " + std::to_string(next) +
               ", not at its end");
}

bool differ(const kxquery::FieldView& a, const kxquery::FieldView& b) {
    // The answers are compared as well as the bytes, so a field whose bytes match but whose answer
    // does not still counts as different.
    return a.bytes != b.bytes || !(a.answer == b.answer);
}

// The indices of the fields that differ: a relation that does not depend on the order.
std::vector<std::size_t> differingFields(const std::vector<kxquery::FieldView>& a,
                                         const std::vector<kxquery::FieldView>& b) {
    std::vector<std::size_t> indices;
    // The size of a bounds both lists, so b must be at least as long. It is here, because viewPart
    // builds both sides from the same part.
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (differ(a[index], b[index])) {
            indices.push_back(index);
        }
    }
    return indices;
}

// Works out the expected difference independently and requires compareViews to have named exactly
// that. Indices are positions in the views' own lists, so for a view of a single part the only
// possible index is 0, whatever the part's number in the record.
void checkNamesWhatDiffers(Failures& failures, const kxquery::RecordDifference& difference) {
    const kxquery::RecordView& a = difference.records[0];
    const kxquery::RecordView& b = difference.records[1];
    expect(failures, difference.fields == differingFields(a.fields, b.fields),
           "the fields named are not those that differ");
    std::vector<kxquery::EntryDifference> expected;
    for (std::size_t index = 0; index < a.entries.size(); ++index) {
        const kxquery::EntryView& entryA = a.entries[index];
        const kxquery::EntryView& entryB = b.entries[index];
        const bool statusDiffers = entryA.status != entryB.status || entryA.note != entryB.note;
        std::vector<std::size_t> fields = differingFields(entryA.fields, entryB.fields);
        // An entry can differ by its status or note alone; it is then expected with an empty field
        // list.
        if (statusDiffers || !fields.empty()) {
            expected.push_back({index, statusDiffers, std::move(fields)});
        }
    }
    const auto same = [](const kxquery::EntryDifference& x, const kxquery::EntryDifference& y) {
        return x.entry == y.entry && x.statusDiffers == y.statusDiffers && x.fields == y.fields;
    };
    // Both ends are passed for both lists, so a missing or an extra entry fails as well as a wrong
    // one, and the order must be ascending.
    expect(failures,
           std::equal(expected.begin(), expected.end(), difference.entries.begin(),
                      difference.entries.end(), same),
           "the entries named are not those that differ");
}

// Parts below kComponentsRow are single fields and those from it on are entries: part
// kComponentsRow + 2 is entry 2. This must stay the same numbering as in viewPart, or the wrong
// bytes would be compared.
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

bool sameRecords(const Records& records) {
    return std::memcmp(&records[0], &records[1], sizeof(kx::KxSystemInfo)) == 0;
}

// Writes side 0 only, as recordJson does; the second record reaches a writer through the two
// difference writers.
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

// The byte at position, or 0 past the input's end.
std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t position) {
    return position < size ? data[position] : 0;
}

} // namespace

// An input selects a writer by its position here, so reordering the rows changes what existing
// inputs exercise. Only the difference text must be empty for equal records; a JSON writer could
// not be, as empty text is not valid JSON.
const std::array<Writer, 4> kWriters{{
    {"record text", recordText, safeForATerminal, false},
    {"difference text", differenceText, safeForATerminal, true},
    {"record JSON", recordJson, validJson, false},
    {"difference JSON", differenceJson, validJson, false},
}};

ViewsInput decodeViewsInput(const std::uint8_t* data, std::size_t size) {
    // Zeroed first, so that a short input leaves the rest of its records zero. With 500 bytes, the
    // second record gets the last 52 and zeros after them, and all three choices are 0.
    ViewsInput input{};
    for (std::size_t index = 0; index < input.records.size(); ++index) {
        // Capped at size, so that for an input shorter than one record the second copy has length
        // 0 and size - start cannot wrap around.
        const std::size_t start = std::min(size, index * sizeof(kx::KxSystemInfo));
        std::memcpy(&input.records[index], data + start,
                    std::min(size - start, sizeof(kx::KxSystemInfo)));
    }
    const std::size_t tail = 2 * sizeof(kx::KxSystemInfo);
    input.part = byteAt(data, size, tail) % kParts;
    // Kept unreduced, unlike the other two choices: cut takes it modulo the number of fields the
    // entry turns out to have.
    input.entryField = byteAt(data, size, tail + 1);
    input.writer = byteAt(data, size, tail + 2) % kWriters.size();
    return input;
}

// The inverse of decodeViewsInput, for writing seeds. Each choice is stored in one byte, and part
// and writer come back unchanged only when they are below kParts and kWriters.size().
std::vector<std::uint8_t> encodeViewsInput(const Records& records, std::size_t part,
                                           std::size_t entryField, std::size_t writer) {
    std::vector<std::uint8_t> bytes(2 * sizeof(kx::KxSystemInfo) + kChoices);
    for (std::size_t index = 0; index < records.size(); ++index) {
        std::memcpy(bytes.data() + index * sizeof(kx::KxSystemInfo), &records[index],
                    sizeof(kx::KxSystemInfo));
    }
    const std::size_t tail = 2 * sizeof(kx::KxSystemInfo);
    bytes[tail] = static_cast<std::uint8_t>(part);
    bytes[tail + 1] = static_cast<std::uint8_t>(entryField);
    bytes[tail + 2] = static_cast<std::uint8_t>(writer);
    return bytes;
}

// Each side gets a view holding just one field or one entry, and the other list stays empty;
// checkViews relies on that shape.
Views viewPart(const Records& records, std::size_t part) {
    Views views;
    for (std::size_t side = 0; side < records.size(); ++side) {
        if (part < kxquery::kComponentsRow) {
            views[side].fields.push_back(kxquery::explainField(records[side], part));
        } else {
            views[side].entries.push_back(
                kxquery::explainEntry(records[side], part - kxquery::kComponentsRow));
        }
    }
    return views;
}

Failures checkViews(const Records& records, std::size_t part, const Views& views) {
    Failures failures;
    for (std::size_t side = 0; side < records.size(); ++side) {
        const unsigned char* base = kx::recordBytes(records[side]);
        const kxquery::RecordView& view = views[side];
        if (part < kxquery::kComponentsRow) {
            expect(failures, view.fields.size() == 1 && view.entries.empty(),
                   "a field part is not one field");
            // expect does not stop at the size check above, so the emptiness test has to guard
            // fields[0] here.
            expect(failures,
                   !view.fields.empty() &&
                       holdsBytes(view.fields[0], base, kxquery::kRecordLayout[part].span.offset),
                   "the field does not hold the record's bytes at its offset");
        } else {
            expect(failures, view.entries.size() == 1 && view.fields.empty(),
                   "an entry part is not one entry");
            if (!view.entries.empty()) {
                checkEntry(failures, view.entries[0], base, part - kxquery::kComponentsRow);
            }
        }
    }
    return failures;
}

Failures checkComparison(const Records& records, std::size_t part,
                         const kxquery::RecordDifference& difference) {
    Failures failures;
    checkNamesWhatDiffers(failures, difference);
    // Every byte lies in a field, and a field's value depends on its bytes alone; an entry's
    // status depends on the entries before it too.
    if (partBytesDiffer(records, part)) {
        expect(failures, !difference.empty(), "the part's bytes differ, and nothing is named");
    } else if (part < kxquery::kComponentsRow) {
        expect(failures, difference.empty(), "a field of the same bytes is named");
    }
    // Compares the whole records, not just the part, which also covers entries: with the same
    // entries before them, even their status must agree.
    expect(failures, !sameRecords(records) || difference.empty(),
           "equal records, and something is named");
    return failures;
}

// Reduces an entry to one field on both sides; a field part is returned as it is. Needs views that
// passed checkViews, since an entry without fields would make the modulo divide by zero.
kxquery::RecordDifference cut(kxquery::RecordDifference difference, std::size_t entryField) {
    if (difference.records[0].entries.empty()) {
        return difference;
    }
    for (kxquery::RecordView& view : difference.records) {
        std::vector<kxquery::FieldView>& fields = view.entries[0].fields;
        fields = {std::move(fields[entryField % fields.size()])};
    }
    // Compared afresh because the old indices refer to the full field list: a difference in field
    // 2 must be named as field 0 once that field is the only one left.
    return kxquery::compareViews(std::move(difference.records));
}

Failures checkOutput(const Writer& writer, const std::string& output, bool sameRecords) {
    Failures failures;
    expect(failures, writer.holds(output),
           std::string(writer.name) + " does not hold what its reader relies on");
    expect(failures, !(sameRecords && writer.silentWhenEqual) || output.empty(),
           std::string(writer.name) + " writes something for equal records");
    return failures;
}

Failures checkViewsInput(const ViewsInput& input) {
    const Views views = viewPart(input.records, input.part);
    Failures failures = checkViews(input.records, input.part, views);
    // Stops here because the comparison and cut index into both sides' lists and need the shape
    // just checked. Failures of the comparison, by contrast, do not keep the writer from being
    // tried.
    if (!failures.empty()) {
        return failures;
    }
    kxquery::RecordDifference difference = kxquery::compareViews(views);
    failures = checkComparison(input.records, input.part, difference);
    // The comparison is moved from here, so checkComparison has to run before this, on the uncut
    // part.
    const kxquery::RecordDifference written = cut(std::move(difference), input.entryField);
    const Writer& writer = kWriters[input.writer];
    const Failures output = checkOutput(writer, writer.write(written), sameRecords(input.records));
    failures.insert(failures.end(), output.begin(), output.end());
    return failures;
}

} // namespace kxfuzz
