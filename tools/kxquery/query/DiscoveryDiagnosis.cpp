#include "DiscoveryDiagnosis.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kxquery {
namespace {

// What the provider writes before its message: "SystemInfoFetch.cpp[40] -> ".
constexpr std::string_view kMessageMark = " -> ";
constexpr std::string_view kLoadErrorMark = "errorCode: ";

struct KnownLine {
    std::string_view messageStart;
    std::string_view meaning;
    std::string_view check;
    bool givesLoadError; // the line ends with the loader's "errorCode: N"
};

constexpr std::array<KnownLine, 3> kDiscoveryLines{{
    {"KX Discovery library load failed. Cause: LoadLibrary(",
     "the provider cannot load the discovery library",
     "that the bin path names the folder that holds KXFwScan.dll and ends with a backslash", true},
    {"KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol",
     "the KXFwScan.dll in the bin path is no discovery library: it exports no GetUpdKxInfo",
     "that the bin path names the folder of the real one", false},
    {"Failed getting values from GetUpdKxInfo. Error code : ",
     "the discovery library could not fill the record",
     "the record file, with --record; without, the discovery library's installation", false},
}};

std::string_view messageOf(std::string_view line) {
    const std::size_t mark = line.find(kMessageMark);
    return mark == std::string_view::npos ? line : line.substr(mark + kMessageMark.size());
}

std::optional<unsigned long> loadErrorOf(std::string_view message) {
    const std::size_t mark = message.rfind(kLoadErrorMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string digits(message.substr(mark + kLoadErrorMark.size()));
    return std::strtoul(digits.c_str(), nullptr, 10);
}

} // namespace

std::optional<DiscoveryFailure> discoveryFailure(const std::vector<QueryLog>& queries) {
    if (queries.empty() || queries.front().logLines.size() != 1) {
        return std::nullopt;
    }
    const std::vector<std::string>& first = queries.front().logLines;
    const bool allSame = std::all_of(queries.begin(), queries.end(), [&](const QueryLog& query) {
        return !query.answered && query.logLines == first;
    });
    const std::string_view message = messageOf(first.front());
    const auto known = std::find_if(
        kDiscoveryLines.begin(), kDiscoveryLines.end(),
        [message](const KnownLine& line) { return message.rfind(line.messageStart, 0) == 0; });
    if (!allSame || known == kDiscoveryLines.end()) {
        return std::nullopt;
    }
    return DiscoveryFailure{first.front(), std::string(known->meaning), std::string(known->check),
                            known->givesLoadError ? loadErrorOf(message) : std::nullopt};
}

std::optional<std::string> binPathWarning(std::string_view binPath, std::string_view libraryName) {
    const std::string library(libraryName);
    if (binPath.empty()) {
        return "the bin path is empty: the provider loads " + library +
               " from wherever the system's search order finds one, the current folder included";
    }
    if (binPath.back() == '\\' || binPath.back() == '/') {
        return std::nullopt;
    }
    return "the bin path does not end with a backslash: the provider loads \"" +
           std::string(binPath) + library + "\"";
}

} // namespace kxquery
