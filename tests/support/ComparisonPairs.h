#pragma once

// Pairs of records whose comparison is easy to get wrong, for the unit tests and as seeds of
// the record-views fuzzer, which seldom finds them by itself.

#include "RecordBuilder.h"

#include <utility>

namespace kxtest {

// Entry 2 holds the same bytes in both records and answers in neither, but another entry
// shadows it: entry 0 in the first record, entry 1 in the second. Only its status differs.
inline std::pair<RecordBuilder, RecordBuilder> shadowedEntryPair() {
    return {RecordBuilder()
                .putEntry(0, "LOCL", 1, 1, 1, 1, 1, 1)
                .putEntry(1, "MDMV", 2, 2, 2, 2, 2, 2)
                .putEntry(2, "LOCL", 3, 3, 3, 3, 3, 3),
            RecordBuilder()
                .putEntry(0, "MDMV", 1, 1, 1, 1, 1, 1)
                .putEntry(1, "LOCL", 2, 2, 2, 2, 2, 2)
                .putEntry(2, "LOCL", 3, 3, 3, 3, 3, 3)};
}

// Every field of the record's own the same; entry 1's flags differ, in an entry that another
// shadows, so that no key's value differs either.
inline std::pair<RecordBuilder, RecordBuilder> entriesOnlyPair() {
    const RecordBuilder first =
        RecordBuilder().putEntry(0, "WCO$", 4, 4, 4, 4, 4, 4).putEntry(1, "WCO$", 5, 5, 5, 5, 5, 5);
    RecordBuilder second = first;
    second.setEntry(1, EntryField::Flags, 6);
    return {first, second};
}

} // namespace kxtest
