#pragma once

// kxquery --explain and --compare: where the records come from, and where the text goes.
// Both throw Failure when a record cannot be had, before anything reaches standard output.

#include <array>
#include <string>

namespace kxquery {

struct RecordOutput {
    bool json;
    bool colour; // the text coloured: decided by outputStyle
};

// Explains the record in recordFile, or else the one the discovery library in binPath hands
// out. Prints the whole text, or nothing.
int runExplain(const std::string& binPath, const std::string& recordFile,
               const RecordOutput& output);

// 0 when the two record files hold the same bytes, 1 when they differ.
int runCompare(const std::array<std::string, 2>& files, const RecordOutput& output);

} // namespace kxquery
