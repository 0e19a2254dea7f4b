// The record-views fuzzer's own decoding and checks: every part, entry field and writer is
// reachable from an input's bytes, each check refuses what it is there to refuse, alone, and
// the seed pairs pass every check with every part and writer.

#include "RecordViewsOracle.h"

#include "tests/support/ComparisonPairs.h"
#include "tests/support/RecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using kxfuzz::Failures;
using kxfuzz::Records;
using kxfuzz::Views;
using kxtest::Field;
using kxtest::RecordBuilder;

// Parts below this number are the record's own fields and parts from it upwards are component
// entries, so entry n is part kFirstEntry + n throughout these tests.
constexpr std::size_t kFirstEntry = kxquery::kComponentsRow;
constexpr std::size_t kLastEntry = kxfuzz::kParts - 1;

Records recordsOf(const RecordBuilder& first, const RecordBuilder& second) {
    return {first.record(), second.record()};
}

// The decoder gets the vector's exact length, so a test that shrinks the vector is testing a
// shorter input.
kxfuzz::ViewsInput decode(const std::vector<std::uint8_t>& bytes) {
    return kxfuzz::decodeViewsInput(bytes.data(), bytes.size());
}

TEST(RecordViewsOracle, EveryPartAndEveryWriterIsReachedFromTheChoiceBytes) {
    const Records records = recordsOf(RecordBuilder(), RecordBuilder::blank());
    std::set<std::size_t> parts;
    std::set<std::size_t> writers;
    // All 256 values are tried in the part byte, third from the end, and in the writer byte, the
    // last one. The entry field's byte between them stays 0, as does everything else that was
    // encoded.
    for (std::size_t byte = 0; byte < 256; ++byte) {
        std::vector<std::uint8_t> bytes = kxfuzz::encodeViewsInput(records, 0, 0, 0);
        bytes[bytes.size() - 3] = static_cast<std::uint8_t>(byte);
        bytes[bytes.size() - 1] = static_cast<std::uint8_t>(byte);
        parts.insert(decode(bytes).part);
        writers.insert(decode(bytes).writer);
    }
    EXPECT_EQ(parts.size(), kxfuzz::kParts);
    EXPECT_EQ(parts.count(kLastEntry), 1u);
    // The parts are distinct unsigned numbers, so kParts of them with kLastEntry as the largest
    // can only be 0 to kLastEntry without a gap. An out-of-range part would show up here even if
    // the count happened to be right.
    EXPECT_EQ(*parts.rbegin(), kLastEntry);
    EXPECT_EQ(writers.size(), kxfuzz::kWriters.size());
}

TEST(RecordViewsOracle, EveryFieldOfAnEntryIsReachedByTheCut) {
    const Records records = recordsOf(RecordBuilder(), RecordBuilder().setEntryCode(3, "LOCL"));
    std::set<std::string> names;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const kxfuzz::ViewsInput input =
            decode(kxfuzz::encodeViewsInput(records, kLastEntry, byte, 0));
        // The decoded entryField may be larger than the entry has fields, and the cut wraps it
        // round, so that 256 byte values are enough to meet each field name at least once.
        const kxquery::RecordDifference written = kxfuzz::cut(
            kxquery::compareViews(kxfuzz::viewPart(records, input.part)), input.entryField);
        // This has to be an ASSERT, since the next line indexes the field. It also shows that the
        // cut leaves one field and not the whole entry.
        ASSERT_EQ(written.records[1].entries[0].fields.size(), 1u);
        names.emplace(written.records[1].entries[0].fields[0].name);
    }
    EXPECT_EQ(names.size(), kxquery::kEntryLayout.size());
}

TEST(RecordViewsOracle, AnInputIsTwoRecordsAndThreeChoicesZeroPaddedWhenShort) {
    const Records records = recordsOf(RecordBuilder(), RecordBuilder().setEntryCode(0, "MDMV"));
    // Three different numbers, each in range for its choice, so that two choice bytes swapped
    // between encoding and decoding would be noticed.
    const kxfuzz::ViewsInput whole = decode(kxfuzz::encodeViewsInput(records, 20, 5, 3));
    EXPECT_EQ(std::memcmp(&whole.records, &records, sizeof records), 0);
    EXPECT_EQ(whole.part, 20u);
    EXPECT_EQ(whole.entryField, 5u);
    EXPECT_EQ(whole.writer, 3u);

    std::vector<std::uint8_t> cutShort = kxfuzz::encodeViewsInput(records, 20, 5, 3);
    // With 448-byte records this keeps 458 bytes: all of the first record, ten bytes of the second
    // and none of the three choices.
    cutShort.resize(sizeof(kx::KxSystemInfo) + 10);
    const kxfuzz::ViewsInput shortInput = decode(cutShort);
    EXPECT_EQ(std::memcmp(&shortInput.records[0], &records[0], sizeof records[0]), 0);
    // The expected second record starts as zeros and takes only the ten bytes that survived the
    // cut, so the comparison below covers the padding as well as the copied bytes.
    Records padded{};
    std::memcpy(&padded[1], &records[1], 10);
    EXPECT_EQ(std::memcmp(&shortInput.records[1], &padded[1], sizeof padded[1]), 0);
    EXPECT_EQ(shortInput.part, 0u);
    EXPECT_EQ(shortInput.writer, 0u);
}

// Each wrong view is refused; the right ones pass.
TEST(RecordViewsOracle, ViewsThatDoNotHoldTheRecordsBytesAreRefused) {
    const Records records = recordsOf(RecordBuilder(), RecordBuilder().setEntryCode(1, "LOCL"));
    const std::size_t entry = kFirstEntry + 1;
    const struct {
        const char* name;
        std::size_t part;
        std::function<void(Views&)> spoil;
    } cases[] = {
        {"a field's byte", 2, [](Views& views) { views[1].fields[0].bytes[1] ^= 1u; }},
        {"a field's offset", 2, [](Views& views) { views[0].fields[0].offset += 1; }},
        {"a field part given as an entry", 2,
         [&records](Views& views) { views[0] = kxfuzz::viewPart(records, kFirstEntry)[0]; }},
        {"an entry's code", entry, [](Views& views) { views[1].entries[0].code[0] ^= 1u; }},
        {"an entry's place", entry, [](Views& views) { views[0].entries[0].offset += 48; }},
        {"an entry's field's bytes", entry,
         [](Views& views) { views[1].entries[0].fields[3].bytes[0] ^= 1u; }},
        {"an entry's last field dropped, so its fields stop short of its end", entry,
         [](Views& views) { views[0].entries[0].fields.pop_back(); }},
    };
    // The views are built afresh for each case, so one case's damage can't make the next one fail.
    // They must pass before they are spoiled, which ties the refusal to the spoiling alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Views views = kxfuzz::viewPart(records, c.part);
        EXPECT_EQ(kxfuzz::checkViews(records, c.part, views), Failures());
        c.spoil(views);
        // Only some failure is asked for, not a particular one, because a single spoiled view may
        // break more than one rule.
        EXPECT_NE(kxfuzz::checkViews(records, c.part, views), Failures());
    }
}

// Each wrong comparison is refused by the one check it breaks.
TEST(RecordViewsOracle, EachCheckOfTheComparisonRefusesWhatItIsThereFor) {
    const Records differentField =
        recordsOf(RecordBuilder(), RecordBuilder().set(Field::Capabilities, 9));
    const Records sameRecords = recordsOf(RecordBuilder(), RecordBuilder());
    const auto [shadowedFirst, shadowedSecond] = kxtest::shadowedEntryPair();
    const Records shadowed = recordsOf(shadowedFirst, shadowedSecond);
    const std::size_t capabilities = static_cast<std::size_t>(
        std::find_if(kxquery::kRecordLayout.begin(), kxquery::kRecordLayout.end(),
                     [](const kxquery::LayoutField& row) { return row.name == "capabilities"; }) -
        kxquery::kRecordLayout.begin());
    // A name that isn't found would give the layout's size as the index. The row must also lie
    // before the components row, because only there is a row's number also its part number.
    ASSERT_LT(capabilities, kxquery::kComponentsRow);
    const std::string namesFields = "the fields named are not those that differ";
    const std::string namesEntries = "the entries named are not those that differ";
    // The records are held by reference, so the locals above must outlive this table. Each spoil
    // takes its difference by value and returns the changed copy.
    const struct {
        const char* name;
        const Records& records;
        std::size_t part;
        std::function<kxquery::RecordDifference(kxquery::RecordDifference)> spoil;
        std::string failure;
    } cases[] = {
        {"a changed field named twice", differentField, capabilities,
         [](kxquery::RecordDifference d) {
             // The name itself is right, so a check that only looked for unexpected names would
             // miss this; the repetition must count as well.
             d.fields.push_back(d.fields.at(0));
             return d;
         },
         namesFields},
        {"an entry whose status alone differs left out", shadowed, kFirstEntry + 2,
         [](kxquery::RecordDifference d) {
             d.entries.clear();
             return d;
         },
         namesEntries},
        {"its status said to be the same", shadowed, kFirstEntry + 2,
         [](kxquery::RecordDifference d) {
             // The entry stays in the list, so this case differs from the one before: the entry is
             // named, but with a wrong reason.
             d.entries.at(0).statusDiffers = false;
             return d;
         },
         namesEntries},
        {"the part's bytes differ, and both sides show the first record's", differentField,
         capabilities,
         [](kxquery::RecordDifference d) {
             // With both views alike and no field named, the difference agrees with itself. Only a
             // check against the bytes of the records can tell that something was lost.
             d.records[1] = d.records[0];
             d.fields.clear();
             return d;
         },
         "the part's bytes differ, and nothing is named"},
        {"a field of the same bytes given another value", differentField, 2,
         [](kxquery::RecordDifference d) {
             d.records[1].fields.at(0).answer->value += "0";
             // Comparing again makes the list of named fields match the altered views, so the
             // check of the names passes and only the rule about equal bytes is broken. The two
             // records differ elsewhere, in their capabilities, so the rule for equal records
             // stays out of it.
             return kxquery::compareViews(std::move(d.records));
         },
         "a field of the same bytes is named"},
        {"equal records, an entry given another status", sameRecords, kFirstEntry,
         [](kxquery::RecordDifference d) {
             d.records[1].entries.at(0).note += "!";
             // An entry with the same bytes may rightly be named when its status differs, as in
             // the shadowed pair. What makes this one wrong is that the whole records are equal,
             // so it takes the last rule to refuse it.
             return kxquery::compareViews(std::move(d.records));
         },
         "equal records, and something is named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kxquery::RecordDifference right =
            kxquery::compareViews(kxfuzz::viewPart(c.records, c.part));
        EXPECT_EQ(kxfuzz::checkComparison(c.records, c.part, right), Failures());
        // Equality with a list of exactly one message shows both that the intended check fires and
        // that no other check does.
        EXPECT_EQ(kxfuzz::checkComparison(c.records, c.part, c.spoil(right)), Failures{c.failure});
    }
}

TEST(RecordViewsOracle, EachWritersOutputIsHeldToWhatItsReaderRelies) {
    // The bad outputs are an escape character, a carriage return, text where equal records call
    // for silence, JSON cut short and JSON with a trailing comma. The carriage return is tried as
    // if the records differed, so the rule of silence can't be what refuses it.
    const struct {
        std::size_t writer;
        std::string bad;
        bool sameRecords;
    } cases[] = {
        {0, "size \x1b[31m\n", false}, {1, "entry 0\r\n", false},       {1, "entry 0\n", true},
        {2, "{\"fields\": [", false},  {3, "{\"equal\": true,}", true},
    };
    const Records records = recordsOf(RecordBuilder(), RecordBuilder());
    for (const auto& c : cases) {
        const kxfuzz::Writer& writer = kxfuzz::kWriters[c.writer];
        SCOPED_TRACE(writer.name);
        const std::string right =
            writer.write(kxquery::compareViews(kxfuzz::viewPart(records, kFirstEntry)));
        // The two records are equal, so true is the matching flag here, whatever flag the bad
        // output of the case uses.
        EXPECT_EQ(kxfuzz::checkOutput(writer, right, true), Failures());
        EXPECT_NE(kxfuzz::checkOutput(writer, c.bad, c.sameRecords), Failures());
    }
}

// The seed pairs, each part with each writer and each entry field: the right code passes, and
// the shadowed pair's entry 2 is where an entry whose status alone differs shows.
TEST(RecordViewsOracle, TheSeedPairsPassEveryCheck) {
    const auto [shadowedFirst, shadowedSecond] = kxtest::shadowedEntryPair();
    const auto [entriesFirst, entriesSecond] = kxtest::entriesOnlyPair();
    const std::pair<RecordBuilder, RecordBuilder> pairs[] = {
        {shadowedFirst, shadowedSecond},
        {entriesFirst, entriesSecond},
        {RecordBuilder(), RecordBuilder()},
        {RecordBuilder(), RecordBuilder::blank()},
    };
    for (const auto& pair : pairs) {
        const Records records = recordsOf(pair.first, pair.second);
        for (std::size_t part = 0; part < kxfuzz::kParts; ++part) {
            for (std::size_t writer = 0; writer < kxfuzz::kWriters.size(); ++writer) {
                SCOPED_TRACE("part " + std::to_string(part) + ", writer " + std::to_string(writer));
                // The entry field moves with both loops, so part 20 with writer 3 asks for field
                // 23, which the cut wraps to the entry's width. This varies the fields without a
                // fourth loop.
                const kxfuzz::ViewsInput input =
                    decode(kxfuzz::encodeViewsInput(records, part, part + writer, writer));
                EXPECT_EQ(kxfuzz::checkViewsInput(input), Failures());
            }
        }
    }
    // Passing every check would prove little about status if no seed had such a difference, so
    // this confirms that the shadowed pair really supplies one.
    const kxquery::RecordDifference shadowed = kxquery::compareViews(
        kxfuzz::viewPart(recordsOf(shadowedFirst, shadowedSecond), kFirstEntry + 2));
    ASSERT_EQ(shadowed.entries.size(), 1u);
    EXPECT_TRUE(shadowed.entries[0].statusDiffers);
}

} // namespace
