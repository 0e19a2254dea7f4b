#pragma once

// What the record-views fuzzer makes of an input and what it holds the views, the comparison
// and the writers to, apart from libFuzzer so that unit tests reach every part of it: each
// check returns what it found wrong, and the fuzzer stops on the first input with anything.
//
// An input is record A, record B (448 bytes each, zero-padded when shorter), then three bytes
// choosing a part of the records (one of the record's own fields or one component entry), a
// field of that entry and a writer (0 when absent).

#include "tools/kxquery/record/RecordExplain.h"
#include "tools/kxquery/record/RecordLayout.h"

#include "provider/interface/KxSystemInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kxfuzz {

using Records = std::array<kx::KxSystemInfo, 2>;
using Views = std::array<kxquery::RecordView, 2>;
using Failures = std::vector<std::string>;

// The record's own fields, then one part for each component entry.
constexpr std::size_t kParts = kxquery::kComponentsRow + kx::kComponentCount;

struct ViewsInput {
    Records records;
    std::size_t part;       // below kParts
    std::size_t entryField; // any number: the writer gets field entryField % width of the entry
    std::size_t writer;     // below kWriters.size()
};

ViewsInput decodeViewsInput(const std::uint8_t* data, std::size_t size);

// The bytes of an input that decodes to these records and choices.
std::vector<std::uint8_t> encodeViewsInput(const Records& records, std::size_t part,
                                           std::size_t entryField, std::size_t writer);

// The chosen part of each record, as explainField or explainEntry give it.
Views viewPart(const Records& records, std::size_t part);

// Each view holds its record's bytes at the part's offset, an entry's fields without a gap
// from its start to its end.
Failures checkViews(const Records& records, std::size_t part, const Views& views);

// The comparison names exactly the fields and entries whose bytes, value or status differ,
// something whenever the part's bytes differ, nothing for a field part of the same bytes and
// nothing at all for equal records.
Failures checkComparison(const Records& records, std::size_t part,
                         const kxquery::RecordDifference& difference);

// The part as a writer gets it: an entry with only one of its fields, a field as it is.
kxquery::RecordDifference cut(kxquery::RecordDifference difference, std::size_t entryField);

struct Writer {
    const char* name;
    std::string (*write)(const kxquery::RecordDifference&);
    bool (*holds)(const std::string&); // what the output's reader relies on
    bool silentWhenEqual;              // nothing at all when nothing differs
};

// One writer an input: each costs more than building the part, a JSON document's parse most.
extern const std::array<Writer, 4> kWriters;

// What the writer's reader relies on holds of output, written for records that are equal or not.
Failures checkOutput(const Writer& writer, const std::string& output, bool sameRecords);

// Everything above for one input, in the fuzzer's order.
Failures checkViewsInput(const ViewsInput& input);

} // namespace kxfuzz
