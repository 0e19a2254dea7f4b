#pragma once

// Reads a record captured with kxquery --capture.

#include "KxSystemInfo.h"

#include <string>

namespace kxquery {

// Fills record from the 448-byte file at path. Empty on success, otherwise why the file is no
// record, starting with its path: "a.record: 447 bytes, a record has 448". The record is left
// as it was then.
std::string readRecordFile(const std::string& path, kx::KxSystemInfo& record);

} // namespace kxquery
