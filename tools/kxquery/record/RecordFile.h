#pragma once

// Reads a record captured with kxquery --capture.

#include "provider/interface/KxSystemInfo.h"

#include <string>

namespace kxquery {

// The record in the 448-byte file at path (UTF-8). Throws Failure with why the file is no
// record, starting with its path: "a.record: 447 bytes, a record has 448", or
// "a.record: cannot open the record: No such file or directory".
kx::KxSystemInfo readRecordFile(const std::string& path);

} // namespace kxquery
