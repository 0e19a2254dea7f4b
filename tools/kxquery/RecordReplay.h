#pragma once

// kxquery --record: a captured record replayed through the stand-in discovery library that
// kxquery ships, and through no other. Another library in the bin path would answer with its
// own machine's values, not the record's, so --record with such a --bin-path is refused, in a
// query and in --explain alike.

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kxquery {

// Throws a Failure (exit status 2) naming both options where record is given and binPath names
// another library than the stand-in beside kxquery.
void requireStandinForReplay(const std::string& binPath, const std::string& record);

// A record the stand-in reads from a file of kxquery's: the one a report holds, written out as
// a capture for as long as the queries last, then deleted.
class ReplayedRecord {
public:
    ReplayedRecord() = default;
    explicit ReplayedRecord(std::wstring temporary) : temporary_(std::move(temporary)) {}
    ~ReplayedRecord();
    ReplayedRecord(const ReplayedRecord&) = delete;
    ReplayedRecord& operator=(const ReplayedRecord&) = delete;

private:
    std::wstring temporary_;
};

// Checks the record file, with the same words as --explain --record, and has the stand-in
// discovery library replay it, or the record a report there holds; nothing without a record.
// Throws Failure where the report's record cannot be written out.
std::unique_ptr<ReplayedRecord> replayRecord(const std::string& record);

// The file that KXFWSCAN_RECORD names in kxquery's environment where record (--record) is
// empty: a stand-in discovery library answers with it rather than with its sample, values a
// user who left the variable set would take for the machine's. None where the variable is
// unset or empty, which the stand-in takes for unset, or where --record sets it.
std::optional<std::string> recordFromEnvironment(const std::string& record);

} // namespace kxquery
