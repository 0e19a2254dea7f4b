#pragma once

// kxquery --explain and --compare: where the records come from, and where the text goes.

#include <array>
#include <string>

namespace kxquery {

struct RecordOutput {
    bool json;
    bool colour; // wanted where standard output is a console
};

// Explains the record in recordFile, or else the one the discovery library in binPath hands
// out. Prints the whole text or, on failure, nothing but a message on standard error.
int runExplain(const std::string& binPath, const std::string& recordFile,
               const RecordOutput& output);

// 0 when the two record files hold the same bytes, 1 when they differ, 2 when either is no
// record (missing, unreadable or not 448 bytes).
int runCompare(const std::array<std::string, 2>& files, const RecordOutput& output);

} // namespace kxquery
