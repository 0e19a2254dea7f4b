#pragma once

// Fetches the record that the discovery library in a folder hands out, to explain it or to
// capture it for replay offline.

#include "KxSystemInfo.h"

#include <string>

namespace kxquery {

// Loads <binPath>KXFwScan.dll and lets it fill one fresh record, as the provider does. Empty
// on success, otherwise what went wrong; record is then unspecified.
std::string fetchRecord(const std::string& binPath, kx::KxSystemInfo& record);

// Fetches the record as fetchRecord does and writes the 448 bytes to file,
// atomically: the file is either the whole record or left as it was. Empty on success,
// otherwise what went wrong.
std::string captureRecord(const std::string& binPath, const std::string& file);

} // namespace kxquery
