#pragma once

// Reads a record captured with kxquery --capture, or the one a kxquery --report holds.

#include "provider/interface/KxSystemInfo.h"

#include <string>

namespace kxquery {

struct RecordSource {
    kx::KxSystemInfo record;
    bool fromReport; // the file is a report, not the record's own 448 bytes
};

// The record in the 448-byte file at path (UTF-8), or in the report there. Throws Failure with
// why the file is neither, starting with its path: "a.record: 447 bytes, a record has 448",
// "a.record: cannot open the record: No such file or directory", or the report's refusal
// (recordOfReport).
RecordSource readRecordSource(const std::string& path);

// readRecordSource's record.
kx::KxSystemInfo readRecordFile(const std::string& path);

} // namespace kxquery
