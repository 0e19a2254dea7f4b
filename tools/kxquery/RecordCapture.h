#pragma once

// Fetches the record that the discovery library in a folder hands out, to explain it or to
// capture it for replay offline, or to report on each step of the fetch. fetchRecord and
// captureRecord throw Failure, saying what went wrong; callDiscovery throws nothing of its own.

#include "provider/interface/KxSystemInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kxquery {

// Each step of one load and call of the discovery library, as far as it got.
struct DiscoveryCall {
    std::string library;         // <binPath>KXFwScan.dll, UTF-8
    unsigned long loadError = 0; // GetLastError() of the load, 0 when it loaded
    std::string loadedPath;      // the module's full path, read while it was loaded; empty if not
    bool exportsEntry = false;   // whether it has GetUpdKxInfo (false when it never loaded)
    std::optional<std::int32_t> result; // what GetUpdKxInfo returned, when it was called
    kx::KxSystemInfo record = kx::makeBlankRecord(); // as GetUpdKxInfo left it
    std::int64_t loadMicroseconds = 0;
    std::int64_t callMicroseconds = 0;
    std::int64_t unloadMicroseconds = 0;
};

// Loads <binPath>KXFwScan.dll and lets it fill one fresh record, as the provider does: with
// the bin path as 8-bit text, as the provider's setting holds it, and the same search, which
// never looks in the current folder or on PATH; then frees it.
DiscoveryCall callDiscovery(const std::string& binPath);

// What went wrong in the call, in the words fetchRecord throws; none for a filled record.
std::optional<std::string> discoveryProblem(const DiscoveryCall& call);

// The record of callDiscovery; throws Failure with discoveryProblem's words.
kx::KxSystemInfo fetchRecord(const std::string& binPath);

// Fetches the record as fetchRecord does and writes the 448 bytes to file (UTF-8, any
// language), atomically: the file is either the whole record or left as it was. An empty
// name, a folder that does not exist and a target that is a folder are refused before the
// discovery library is loaded.
void captureRecord(const std::string& binPath, const std::string& file);

// The checks and the write of captureRecord for any contents: what names what the file holds
// in the messages ("the record", "the report"). checkTarget throws Failure for a target that
// could never take the file; writeAtomically writes a temporary file beside target, then moves
// it into place, and throws Failure, leaving target as it was, when either fails.
void checkTarget(const std::string& target);
void writeAtomically(const std::string& target, const void* bytes, std::size_t size,
                     const std::string& what);

} // namespace kxquery
