#pragma once

// Fetches the record that the discovery library in a folder hands out, to explain it or to
// capture it for replay offline. Both throw Failure, saying what went wrong.

#include "provider/interface/KxSystemInfo.h"

#include <string>

namespace kxquery {

// Loads <binPath>KXFwScan.dll and lets it fill one fresh record, as the provider does: with
// the bin path as 8-bit text, as the provider's setting holds it, and the same search, which
// never looks in the current folder or on PATH.
kx::KxSystemInfo fetchRecord(const std::string& binPath);

// Fetches the record as fetchRecord does and writes the 448 bytes to file (UTF-8, any
// language), atomically: the file is either the whole record or left as it was. An empty
// name, a folder that does not exist and a target that is a folder are refused before the
// discovery library is loaded.
void captureRecord(const std::string& binPath, const std::string& file);

} // namespace kxquery
