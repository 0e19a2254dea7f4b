#pragma once

// kxquery --record: a captured record replayed through the stand-in discovery library that
// kxquery ships, and through no other. Another library in the bin path would answer with its
// own machine's values, not the record's, so --record with such a --bin-path is refused, in a
// query and in --explain alike.

#include <string>

namespace kxquery {

// Throws a Failure (exit status 2) naming both options where record is given and binPath names
// another library than the stand-in beside kxquery.
void requireStandinForReplay(const std::string& binPath, const std::string& record);

// Checks the record file, with the same words as --explain --record, and has the stand-in
// discovery library replay it; nothing without a record.
void replayRecord(const std::string& record);

} // namespace kxquery
