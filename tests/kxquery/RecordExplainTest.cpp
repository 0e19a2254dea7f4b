/*
 * Builds records in memory, has explainRecord cut them into named fields and component entries,
 * and checks the offsets, bytes, values, statuses and notes that come out. The provider's own
 * lookup is the reference for the values. The later tests hand two records to compareRecords,
 * whose result keeps both views in records and gives positions into them in fields and entries, so
 * a reported change is looked up in the views by index. The last test compares views of one part
 * alone and expects the same findings as for whole records. The tests share helpers but no state.
 */
#include "tools/kxquery/record/RecordExplain.h"

#include "provider/RecordValues.h"
#include "tests/support/ComparisonPairs.h"
#include "tests/support/RecordBuilder.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/record/RecordLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using kxquery::EntryStatus;
using kxtest::EntryField;
using kxtest::Field;
using kxtest::RecordBuilder;

// Flattens a view: the record's own fields first, then the fields of each entry in turn. The
// pointers lead into view, so the caller must keep the view in a variable for as long as it uses
// them; a temporary passed here would leave them dangling.
std::vector<const kxquery::FieldView*> allFields(const kxquery::RecordView& view) {
    std::vector<const kxquery::FieldView*> fields;
    for (const kxquery::FieldView& field : view.fields) {
        fields.push_back(&field);
    }
    for (const kxquery::EntryView& entry : view.entries) {
        for (const kxquery::FieldView& field : entry.fields) {
            fields.push_back(&field);
        }
    }
    return fields;
}

// The builder's background alone differs from byte to byte, so a field cut at the wrong place
// shows.
TEST(RecordExplain, FieldsCoverEveryByteOnceInOffsetOrder) {
    // A default builder holds the patterned background rather than zeros; RecordBuilder::blank()
    // is the zero counterpart used by other tests.
    const RecordBuilder builder;
    const kxquery::RecordView view = kxquery::explainRecord(builder.record());
    std::vector<unsigned char> joined;
    for (const kxquery::FieldView* field : allFields(view)) {
        SCOPED_TRACE(std::string(field->name));
        // joined.size() is the end of the bytes collected so far, so the check comes before the
        // insert. A gap or an overlap between two neighbours shows at the very field where it
        // starts, not only in the final comparison.
        EXPECT_EQ(field->offset, joined.size());
        EXPECT_EQ(field->bytes.size(), field->width);
        joined.insert(joined.end(), field->bytes.begin(), field->bytes.end());
    }
    EXPECT_EQ(joined, std::vector<unsigned char>(builder.bytes(),
                                                 builder.bytes() + sizeof(kx::KxSystemInfo)));
    // Stops the test here if the count is wrong, because the next lines index entries[1].
    ASSERT_EQ(view.entries.size(), kx::kComponentCount);
    // Entry offsets count from the start of the record: entries begin at 256 and are 48 bytes
    // apart, so entry 1 is at 256 + 48 = 304.
    EXPECT_EQ(view.entries[1].offset, 304u);
    EXPECT_EQ(view.entries[1].fields[0].name, "code");
}

// The values shown are the provider's own, for exactly the keys that the provider answers.
TEST(RecordExplain, ShowsEachAnsweredKeyOnceWithTheProvidersValue) {
    // Four situations: the codes MDMV, WCO$ and LOCL once each with distinct numbers; a LOCL pair,
    // where the second must stay silent, beside a WCOD spelling that no key selects; the
    // background, with arbitrary bytes in the fields; and zeros.
    const RecordBuilder records[] = {
        RecordBuilder()
            .setVersion(Field::FirmwareVersion, 12, 0, 1045, 3)
            .setText(Field::SystemManufacturer, "Contoso Systems")
            .set(Field::Capabilities, 0xF03F)
            .set(Field::FirmwareSize, 8192)
            .set(Field::CriticalHotfixDescriptor, 0x00010004)
            .putEntry(0, "MDMV", 1, 4, 0x1A2B, 7, 0x1A2B, 8)
            .putEntry(1, "WCO$", 3, 2, 34, 12, 34, 12)
            .putEntry(2, "LOCL", 0, 1, 773, 3, 774, 4),
        RecordBuilder()
            .putEntry(0, "LOCL", 5, 1, 2, 3, 4, 5)
            .putEntry(1, "LOCL", 6, 7, 8, 9, 10, 11)
            .putEntry(2, "WCOD", 7, 1, 1, 1, 1, 1),
        RecordBuilder(),
        RecordBuilder::blank(),
    };
    for (const RecordBuilder& builder : records) {
        const kxquery::RecordView view = kxquery::explainRecord(builder.record());
        // Collects key and value from whichever fields carry an answer. emplace refuses a key that
        // is already there, so its second member turns false when two fields claim the same key,
        // for instance both LOCL entries of the second record.
        std::map<std::string, std::string> shown;
        for (const kxquery::FieldView* field : allFields(view)) {
            if (field->answer) {
                EXPECT_TRUE(field->read) << field->answer->key;
                EXPECT_TRUE(shown.emplace(field->answer->key, field->answer->value).second)
                    << field->answer->key << " shown twice";
            }
        }
        for (const std::string& key : kxquery::allKeys()) {
            SCOPED_TRACE(key);
            const auto value = kx::lookupRecordValue(key, builder.record());
            const auto found = shown.find(key);
            // Both directions count: an answered key must be shown, and an unanswered one must not
            // be. It has to be an ASSERT, because found may be dereferenced below and would
            // otherwise be the end iterator.
            ASSERT_EQ(found != shown.end(), value.has_value());
            if (value) {
                EXPECT_EQ(found->second, *value);
            }
        }
    }
}

// Looks at the record's own fields only; the reserved bytes inside entries are not in view.fields.
// The expected list is in record order, and comparing vectors checks that order as well as the
// names.
TEST(RecordExplain, FieldsNoKeySelectsAreNotRead) {
    const kxquery::RecordView view = kxquery::explainRecord(RecordBuilder().record());
    std::vector<std::string> unread;
    for (const kxquery::FieldView& field : view.fields) {
        if (!field.read) {
            EXPECT_FALSE(field.answer.has_value());
            unread.emplace_back(field.name);
        }
    }
    EXPECT_EQ(unread, (std::vector<std::string>{"size", "reserved4", "reserved16", "reserved76",
                                                "reserved100", "reserved126", "reserved134"}));
}

// Pins down how an entry gets its status and note from its own bytes and from the entries before
// it. The codes are compared exactly: in the third case "WCOD" is recognised as a misspelling
// while "wcod" is just unknown, and an entry with a zero code but flags of 9 is unknown, not
// empty. In the last case the one set byte is the final byte of the 16 reserved ones, at 256 + 32
// + 15 = 303.
TEST(RecordExplain, EntryStatusFollowsTheFirstMatchingCode) {
    const struct {
        const char* name;
        RecordBuilder builder;
        std::vector<EntryStatus> statuses;
        std::vector<std::string> notes;
    } cases[] = {
        {"three codes and an empty entry",
         RecordBuilder::blank()
             .putEntry(0, "MDMV", 1, 1, 1, 1, 1, 1)
             .putEntry(1, "WCO$", 1, 1, 1, 1, 1, 1)
             .putEntry(2, "LOCL", 1, 1, 1, 1, 1, 1),
         {EntryStatus::Selected, EntryStatus::Selected, EntryStatus::Selected, EntryStatus::Empty},
         {"selected by the .MDMV. keys", "selected by the .WCOD. keys",
          "selected by the .LOCL. keys", "empty"}},
        {"a code seen twice answers from the first",
         RecordBuilder::blank()
             .putEntry(1, "LOCL", 1, 1, 1, 1, 1, 1)
             .putEntry(2, "MDMV", 1, 1, 1, 1, 1, 1)
             .putEntry(3, "LOCL", 2, 2, 2, 2, 2, 2),
         {EntryStatus::Empty, EntryStatus::Selected, EntryStatus::Selected, EntryStatus::Shadowed},
         {"empty", "selected by the .LOCL. keys", "selected by the .MDMV. keys",
          "not selected: entry 1 has the same code"}},
        {"the key's spelling, an unknown code, a zero code with data",
         RecordBuilder::blank()
             .putEntry(0, "WCOD", 1, 1, 1, 1, 1, 1)
             .putEntry(1, "ABCD", 1, 1, 1, 1, 1, 1)
             .setEntry(2, EntryField::Flags, 9)
             .putEntry(3, "wcod", 1, 1, 1, 1, 1, 1),
         {EntryStatus::Misspelled, EntryStatus::Unknown, EntryStatus::Unknown,
          EntryStatus::Unknown},
         {"not selected: keys ask for WCO$", "unknown code", "unknown code", "unknown code"}},
        {"a byte of data far in the entry makes it not empty",
         RecordBuilder::blank().setEntryReserved(0, 15, "\x01"),
         {EntryStatus::Unknown, EntryStatus::Empty, EntryStatus::Empty, EntryStatus::Empty},
         {"unknown code", "empty", "empty", "empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kxquery::RecordView view = kxquery::explainRecord(c.builder.record());
        // Each case lists one status and one note per entry, four of each, and index runs through
        // the three lists together. A case added with fewer would be read past its end.
        for (std::size_t index = 0; index < view.entries.size(); ++index) {
            const kxquery::EntryView& entry = view.entries[index];
            SCOPED_TRACE(index);
            EXPECT_EQ(entry.status, c.statuses[index]);
            EXPECT_EQ(entry.note, c.notes[index]);
            // Only a selected entry gives values, and only from its six keyed fields.
            std::size_t answered = 0;
            for (const kxquery::FieldView& field : entry.fields) {
                answered += field.answer ? 1u : 0u;
                // The code counts as read in entries of any status, since it has to be looked at
                // to decide the status, yet it never carries an answer itself. For the remaining
                // fields, read and answered go together.
                EXPECT_EQ(field.read, field.answer.has_value() || field.name == "code")
                    << field.name;
            }
            EXPECT_EQ(answered, entry.status == EntryStatus::Selected ? 6u : 0u);
        }
    }
}

// The JSON report tests expect these same words under "status", so changing one of them changes
// what scripts see.
TEST(RecordExplain, StatusNamesAreDistinctWords) {
    EXPECT_EQ(kxquery::statusName(EntryStatus::Selected), "selected");
    EXPECT_EQ(kxquery::statusName(EntryStatus::Shadowed), "shadowed");
    EXPECT_EQ(kxquery::statusName(EntryStatus::Misspelled), "misspelled");
    EXPECT_EQ(kxquery::statusName(EntryStatus::Empty), "empty");
    EXPECT_EQ(kxquery::statusName(EntryStatus::Unknown), "unknown");
}

// Only a NUL in none of the 32 bytes is noted: one in the last byte, or only in the first,
// ends the value as any other does.
TEST(RecordExplain, ManufacturerFillingTheWholeFieldIsNoted) {
    // 26 letters and 6 digits make exactly the 32 bytes of the field, which leaves no room for a
    // NUL.
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string allButLast = full.substr(0, 31);
    // One NUL character followed by the 31 characters from B on. It is still 32 bytes long, but
    // the value ends before its first character and is empty.
    const std::string nulFirst = '\0' + full.substr(1);
    const struct {
        std::string text;
        std::string value;
        bool noted;
    } cases[] = {{full, full, true},
                 {allButLast, allButLast, false},
                 {nulFirst, "", false},
                 {"Contoso", "Contoso", false},
                 {"", "", false}};
    for (const auto& c : cases) {
        // The length alone does not identify a case, since full and nulFirst are both 32 bytes
        // long, so the expected value is traced as well.
        SCOPED_TRACE(c.text.size());
        SCOPED_TRACE(c.value);
        // The Z bytes put visible data into another field. Were the value of an unterminated
        // manufacturer to run on into them, it would no longer equal the 32 characters expected.
        const RecordBuilder builder = RecordBuilder()
                                          .setText(Field::SystemManufacturer, c.text)
                                          .setBytes(Field::KxbxFwuConfig, "ZZZZ");
        const kxquery::RecordView view = kxquery::explainRecord(builder.record());
        // Taken by position, so the name is asserted next: if the layout gains or loses a row
        // before this one, the test stops there and does not examine some other field.
        const kxquery::FieldView& field = view.fields[6];
        ASSERT_EQ(field.name, "systemManufacturer");
        ASSERT_TRUE(field.answer.has_value());
        EXPECT_EQ(field.answer->value, c.value);
        EXPECT_EQ(!field.note.empty(), c.noted);
    }
}

// Only a text can be mistaken for a cut value: on the background, where no field holds a
// NUL, and with entry 0 selected, so that its number fields are keyed too.
TEST(RecordExplain, OnlyATextFieldCarriesTheNoNulNote) {
    // Only the code is written, so entry 0's numbers keep their background bytes, none of which is
    // NUL. They are answered without a terminator in sight and still must carry no note.
    const RecordBuilder builder = RecordBuilder().setEntryCode(0, "LOCL");
    const kxquery::RecordView view = kxquery::explainRecord(builder.record());
    ASSERT_EQ(view.entries[0].status, EntryStatus::Selected);
    std::set<std::string> noted;
    std::size_t keyed = 0;
    for (const kxquery::FieldView* field : allFields(view)) {
        keyed += field->answer ? 1u : 0u;
        if (!field->note.empty()) {
            noted.emplace(field->name);
        }
    }
    // Entry 0 answers six keys, so more than six means that the record's own fields answered too.
    // Without this the check below could pass with the number fields never having been candidates.
    EXPECT_GT(keyed, 6u);
    EXPECT_EQ(noted, std::set<std::string>{"systemManufacturer"});
}

TEST(RecordExplain, RecordComparedWithItselfHasNoDifference) {
    // The background has data in its fields and entries, so an empty difference here means that
    // equal content is not reported, not that there was nothing to compare.
    const RecordBuilder builder;
    EXPECT_TRUE(kxquery::compareRecords(builder.record(), builder.record()).empty());
}

// Flips each byte of base in turn and expects exactly one reported field to hold it.
void expectEachChangedByteReportedOnce(const kx::KxSystemInfo& base) {
    for (std::size_t offset = 0; offset < sizeof base; ++offset) {
        // A fresh copy in each round, so that exactly one byte differs from base. XOR with a
        // nonzero mask changes a byte whatever it held: 0x00 becomes 0x40, and 0x40 becomes 0x00.
        kx::KxSystemInfo changed = base;
        reinterpret_cast<unsigned char*>(&changed)[offset] ^= 0x40u;
        const kxquery::RecordDifference difference = kxquery::compareRecords(base, changed);
        std::size_t reported = 0;
        for (std::size_t index : difference.fields) {
            const kxquery::FieldView& field = difference.records[0].fields[index];
            // Adds one when the half-open range of the field holds the changed byte. A field at 68
            // with width 4 covers 68 to 71, and 72 belongs to the next.
            reported += offset >= field.offset && offset < field.offset + field.width ? 1u : 0u;
        }
        // A changed code byte can also bring in fields whose bytes are the same but whose values
        // come or go. Those do not contain the offset, so they add nothing and the sum stays at
        // one.
        for (const kxquery::EntryDifference& entry : difference.entries) {
            for (std::size_t index : entry.fields) {
                const kxquery::FieldView& field =
                    difference.records[0].entries[entry.entry].fields[index];
                // Offsets of entry fields count from the start of the record, like those of the
                // record's own fields, so the same test serves at both levels.
                reported += offset >= field.offset && offset < field.offset + field.width ? 1u : 0u;
            }
        }
        // Zero means that the change was missed; two would mean that two fields claim the same
        // byte.
        EXPECT_EQ(reported, 1u) << "offset " << offset;
    }
}

// Whatever byte changes, some field or entry says so: on zeros, where a changed byte can wake
// an empty entry, and on the background, where every entry is already unknown.
TEST(RecordExplain, EveryChangedByteIsReported) {
    // Entry 0 is selected in both bases, so the run also covers code bytes whose change takes the
    // answers away from an entry.
    const struct {
        const char* name;
        RecordBuilder base;
    } cases[] = {
        {"blank", RecordBuilder::blank().putEntry(0, "LOCL", 1, 1, 1, 1, 1, 1)},
        {"background", RecordBuilder().putEntry(0, "LOCL", 1, 1, 1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectEachChangedByteReportedOnce(c.base.record());
    }
}

TEST(RecordExplain, ComparisonNamesChangedFieldsAndEntriesOnly) {
    const RecordBuilder first = RecordBuilder()
                                    .set(Field::Capabilities, 7)
                                    .putEntry(0, "MDMV", 1, 1, 1, 1, 1, 1)
                                    .putEntry(1, "LOCL", 2, 2, 2, 2, 2, 2);
    // The second record starts as a copy and is then changed in place, so the two setters below
    // account for the whole difference.
    RecordBuilder second = first;
    second.set(Field::Capabilities, 8).setEntry(1, EntryField::Flags, 3);
    const kxquery::RecordDifference difference =
        kxquery::compareRecords(first.record(), second.record());
    ASSERT_EQ(difference.fields.size(), 1u);
    // A position in difference.fields is valid for both views, as both follow the same layout; the
    // next line uses it on the other record.
    EXPECT_EQ(difference.records[0].fields[difference.fields[0]].name, "capabilities");
    EXPECT_EQ(difference.records[1].fields[difference.fields[0]].answer->value, "8");
    ASSERT_EQ(difference.entries.size(), 1u);
    EXPECT_EQ(difference.entries[0].entry, 1u);
    // Entry 1 is selected by the LOCL keys in both records. Only its flags go from 2 to 3, so the
    // entry is listed for a field and not for its status.
    EXPECT_FALSE(difference.entries[0].statusDiffers);
    ASSERT_EQ(difference.entries[0].fields.size(), 1u);
    EXPECT_EQ(difference.records[0].entries[1].fields[difference.entries[0].fields[0]].name,
              "flags");
}

// An entry whose own bytes stay the same still changes when an earlier entry takes its code.
TEST(RecordExplain, ComparisonShowsAnEntryThatStopsAnswering) {
    const RecordBuilder first =
        RecordBuilder().putEntry(0, "MDMV", 1, 1, 1, 1, 1, 1).putEntry(1, "LOCL", 2, 2, 2, 2, 2, 2);
    RecordBuilder second = first;
    second.setEntryCode(0, "LOCL");
    const kxquery::RecordDifference difference =
        kxquery::compareRecords(first.record(), second.record());
    ASSERT_EQ(difference.entries.size(), 2u);
    // Entry 0 is selected before and after, first by the MDMV keys and then by the LOCL keys.
    // statusDiffers therefore covers more than the EntryStatus value: which keys select the entry
    // counts too.
    EXPECT_TRUE(difference.entries[0].statusDiffers);
    EXPECT_EQ(difference.entries[0].fields.size(), 7u); // the code, and six values now LOCL's
    const kxquery::EntryDifference& shadowed = difference.entries[1];
    EXPECT_EQ(shadowed.entry, 1u);
    EXPECT_TRUE(shadowed.statusDiffers);
    EXPECT_EQ(shadowed.fields.size(), 6u); // same bytes, no value any more
    EXPECT_EQ(difference.records[1].entries[1].note, "not selected: entry 0 has the same code");
}

// Entry 2's bytes, status and values are the same in both records; only which entry shadows
// it is not.
TEST(RecordExplain, ComparisonShowsAnEntryShadowedByAnotherEntry) {
    const auto [first, second] = kxtest::shadowedEntryPair();
    const kxquery::RecordDifference difference =
        kxquery::compareRecords(first.record(), second.record());
    ASSERT_EQ(difference.records[0].entries[2].status, EntryStatus::Shadowed);
    ASSERT_EQ(difference.records[1].entries[2].status, EntryStatus::Shadowed);
    // Searched by entry number, because other entries may be listed before entry 2 and its place
    // in the list is not fixed here.
    const auto shadowed =
        std::find_if(difference.entries.begin(), difference.entries.end(),
                     [](const kxquery::EntryDifference& entry) { return entry.entry == 2; });
    ASSERT_NE(shadowed, difference.entries.end());
    EXPECT_TRUE(shadowed->statusDiffers);
    // A shadowed entry gives no values in either record and its bytes are the same, so no field
    // has anything to report; the entry is listed for its status alone.
    EXPECT_TRUE(shadowed->fields.empty());
    EXPECT_EQ(difference.records[1].entries[2].note, "not selected: entry 1 has the same code");
}

TEST(RecordExplain, RecordsThatDifferOnlyInAnEntryAreNotEqual) {
    const auto [first, second] = kxtest::entriesOnlyPair();
    const kxquery::RecordDifference difference =
        kxquery::compareRecords(first.record(), second.record());
    // empty() has to take the entries into account: here the list of changed fields is empty and
    // the records still differ.
    EXPECT_FALSE(difference.empty());
    EXPECT_TRUE(difference.fields.empty());
    ASSERT_EQ(difference.entries.size(), 1u);
    EXPECT_EQ(difference.entries[0].entry, 1u);
}

// The fuzzer and anything else that compares a part of two records alone gets what the whole
// comparison says of that part: a changed field; an entry whose own bytes are the same but
// which an earlier entry now shadows; one that an earlier entry no longer shadows, its flags
// changed too; and parts that did not change.
TEST(RecordExplain, APartComparedAloneIsThatPartOfTheWholeComparison) {
    // Entry 2 starts out shadowed by entry 0, which has the same MDMV code. Giving entry 0 the
    // code LOCL frees entry 2 and shadows entry 1, so one code change moves three entries. Entry 3
    // keeps its background and stands for the unchanged case.
    const RecordBuilder first = RecordBuilder()
                                    .set(Field::Capabilities, 7)
                                    .putEntry(0, "MDMV", 1, 1, 1, 1, 1, 1)
                                    .putEntry(1, "LOCL", 2, 2, 2, 2, 2, 2)
                                    .putEntry(2, "MDMV", 3, 3, 3, 3, 3, 3);
    RecordBuilder second = first;
    second.set(Field::Capabilities, 8).setEntry(2, EntryField::Flags, 4).setEntryCode(0, "LOCL");
    const kxquery::RecordDifference whole =
        kxquery::compareRecords(first.record(), second.record());

    // Rows before kComponentsRow are the record's own fields, and a row number is also the
    // position of that field in view.fields, which is why row can be looked up in whole.fields.
    for (std::size_t row = 0; row < kxquery::kComponentsRow; ++row) {
        SCOPED_TRACE(std::string(kxquery::kRecordLayout[row].name));
        const kxquery::RecordDifference part = kxquery::compareViews(
            {kxquery::RecordView{{kxquery::explainField(first.record(), row)}, {}},
             kxquery::RecordView{{kxquery::explainField(second.record(), row)}, {}}});
        const bool named =
            std::find(whole.fields.begin(), whole.fields.end(), row) != whole.fields.end();
        // The view holds a single field, so a change is reported at position 0 whatever the row
        // was.
        EXPECT_EQ(part.fields, named ? std::vector<std::size_t>{0} : std::vector<std::size_t>());
        EXPECT_EQ(part.records[1].fields[0].answer, whole.records[1].fields[row].answer);
    }
    for (std::size_t index = 0; index < kx::kComponentCount; ++index) {
        SCOPED_TRACE("entry " + std::to_string(index));
        // explainEntry is given the whole record and an index, since the status depends on earlier
        // entries: entry 1 can be called shadowed only by looking at entry 0, though the resulting
        // view holds entry 1 alone.
        const kxquery::RecordDifference part = kxquery::compareViews(
            {kxquery::RecordView{{}, {kxquery::explainEntry(first.record(), index)}},
             kxquery::RecordView{{}, {kxquery::explainEntry(second.record(), index)}}});
        const auto named = std::find_if(
            whole.entries.begin(), whole.entries.end(),
            [index](const kxquery::EntryDifference& entry) { return entry.entry == index; });
        ASSERT_EQ(part.entries.size(), named == whole.entries.end() ? 0u : 1u);
        // The note keeps the numbering of the record: for entry 1 it still names entry 0, even
        // though the view has no such neighbour.
        EXPECT_EQ(part.records[1].entries[0].note, whole.records[1].entries[index].note);
        if (named != whole.entries.end()) {
            // Here the number is the place in the one-entry view, hence 0 for whichever entry was
            // explained, unlike named->entry, which is the number in the record.
            EXPECT_EQ(part.entries[0].entry, 0u);
            EXPECT_EQ(part.entries[0].statusDiffers, named->statusDiffers);
            EXPECT_EQ(part.entries[0].fields, named->fields);
        }
    }
    EXPECT_EQ(whole.fields.size(), 1u);
    EXPECT_EQ(whole.entries.size(), 3u); // entry 0's code, 1 shadowed, 2 selected
}

} // namespace
