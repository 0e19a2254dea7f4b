#pragma once

// Captures the record that the discovery library in a folder hands out, for replay offline.

#include <string>

namespace kxquery {

// Loads <binPath>KXFwScan.dll, lets it fill one fresh record and writes the 448 bytes to file,
// atomically: the file is either the whole record or left as it was. Empty on success,
// otherwise what went wrong.
std::string captureRecord(const std::string& binPath, const std::string& file);

} // namespace kxquery
