#pragma once

// kxquery --explain and --compare as text for people: a record field by field, and the fields
// and entries in which two records differ.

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

// The fields and entries that differ, "-" for the first record and "+" for the second,
// after a "--- name" and a "+++ name" line; under each row of the second's bytes that holds a
// change, "^^" under each changed byte, the first such line naming their offsets ("bytes
// 12-14 differ"). Nothing at all when nothing differs.
void writeDifferenceText(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, const Palette& palette,
                         std::ostream& out);

} // namespace kxquery
