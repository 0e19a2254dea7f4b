#pragma once

// How kxquery --explain and --compare print a record and the difference between two: as text
// for people, or as JSON with a fixed structure for scripts.

#include "RecordExplain.h"

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace kxquery {

// Escape sequences around what the text marks: fields the provider does not read, and the
// bytes that changed on each side of a comparison. Empty in plain output.
struct Palette {
    std::string_view unread;
    std::string_view removed;
    std::string_view added;
    std::string_view reset;
};

inline constexpr Palette kPlainText{"", "", "", ""};
inline constexpr Palette kAnsiColours{"\x1b[2m", "\x1b[31m", "\x1b[32m", "\x1b[0m"};

// One line per field in offset order: offset, width, name, bytes in hex, then KEY=VALUE where
// a key selects the field, or "not read"; then one block per component entry. In this text and
// the difference's, a value's bytes outside printable ASCII are escaped (escapedText).
void writeRecordText(const RecordView& record, const Palette& palette, std::ostream& out);

// {"fields": [FIELD...], "components": [{"index", "offset", "code", "codeHex", "status",
// "note", "fields": [FIELD...]}...]}, FIELD being {"offset", "width", "name", "hex", "read"}
// with "key" and "value" where a key selects the field and "note" where there is one.
void writeRecordJson(const RecordView& record, std::ostream& out);

// The fields and entries that differ, "-" for the first record and "+" for the second,
// after a "--- name" and a "+++ name" line; under each row of the second's bytes that holds a
// change, "^^" under each changed byte, the first such line naming their offsets ("bytes
// 12-14 differ"). Nothing at all when nothing differs.
void writeDifferenceText(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, const Palette& palette,
                         std::ostream& out);

// {"equal", "files": [NAME, NAME], "fields": [CHANGE...], "components": [{"index", "offset",
// "records": [ENTRY, ENTRY], "fields": [CHANGE...]}...]}, CHANGE being {"offset", "width",
// "name", "differingOffsets": [OFFSET...], "records": [SIDE, SIDE]}, SIDE {"hex", "key", "value"}
// (key and value null where no key selects the field) and ENTRY {"code", "codeHex", "status",
// "note"}.
void writeDifferenceJson(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, std::ostream& out);

} // namespace kxquery
