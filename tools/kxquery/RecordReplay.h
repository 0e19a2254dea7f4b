#pragma once

// kxquery --record: a captured record replayed through the stand-in discovery library that
// kxquery ships, and through no other. Another library in the bin path would answer with its
// own machine's values, not the record's, so --record with such a --bin-path is refused, in a
// query and in --explain alike.

#include <optional>
#include <string>

namespace kxquery {

// Throws a Failure (exit status 2) naming both options where record is given and binPath names
// another library than the stand-in beside kxquery.
void requireStandinForReplay(const std::string& binPath, const std::string& record);

// Checks the record file, with the same words as --explain --record, and has the stand-in
// discovery library replay it; nothing without a record.
void replayRecord(const std::string& record);

// The file that KXFWSCAN_RECORD names in kxquery's environment where record (--record) is
// empty: a stand-in discovery library answers with it rather than with its sample, values a
// user who left the variable set would take for the machine's. None where the variable is
// unset or empty, which the stand-in takes for unset, or where --record sets it.
std::optional<std::string> recordFromEnvironment(const std::string& record);

} // namespace kxquery
