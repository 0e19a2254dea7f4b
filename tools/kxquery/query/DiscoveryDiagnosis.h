#pragma once

// What kxquery makes of the discovery chain, from the bin path setting to a filled record, as
// far as it shows from outside the provider: the setting itself, and the provider's log lines.
// When that chain breaks, every key fails the same way, which reads like a typo unless it is said.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// One key's query: whether it was answered, and the log lines the provider wrote meanwhile.
struct QueryLog {
    bool answered;
    std::vector<std::string> logLines;
};

struct DiscoveryFailure {
    std::string logLine;                    // the provider's line, as it wrote it
    std::string meaning;                    // what went wrong
    std::string check;                      // what to look at
    std::optional<unsigned long> loadError; // the system's error code, when loading failed
};

// The failure when no key was answered and every query logged the same discovery line;
// none otherwise, as when only some keys have no value.
std::optional<DiscoveryFailure> discoveryFailure(const std::vector<QueryLog>& queries);

// The warning a bin path deserves before the provider appends libraryName to it: one without
// a closing backslash names a file beside the folder; an empty one leaves the library to the
// system's safe search order, which skips the current folder; a relative one is never resolved
// against the current folder, and one without a drive is taken on the current folder's drive.
// None for a full path that ends with a backslash (or a slash).
std::optional<std::string> binPathWarning(std::string_view binPath, std::string_view libraryName);

} // namespace kxquery
