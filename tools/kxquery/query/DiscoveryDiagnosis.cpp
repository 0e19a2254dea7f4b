/*
 * Turns two outside signs of a broken discovery chain into plain words. For queries already run,
 * the log line they share is stripped of its source prefix and matched against a table of message
 * beginnings, which supplies the meaning, the advice and whether a load error can be read from the
 * end. For a bin path not yet used, the text is joined to the library name as the provider would
 * join it, and the kind of the resulting path picks the warning. Both tables are constant, and no
 * state is kept between calls.
 */
#include "DiscoveryDiagnosis.h"

#include "discovery/LibrarySearch.h"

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

// The first two entries share their opening words and differ only after "Cause: ", so each
// messageStart must run far enough to tell them apart; the search takes the first entry that
// matches.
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

// Searches from the end because the message quotes a path before the code, and that path could
// contain the same words. A line ending in "errorCode: 126" gives 126.
std::optional<unsigned long> loadErrorOf(std::string_view message) {
    const std::size_t mark = message.rfind(kLoadErrorMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    // The copy supplies the terminating NUL that strtoul needs and a string_view does not promise.
    // Without digits after the mark the result is 0, not nullopt.
    const std::string digits(message.substr(mark + kLoadErrorMark.size()));
    return std::strtoul(digits.c_str(), nullptr, 10);
}

// What the provider makes of a bin path that names no full folder: it never looks in the
// current folder (LibrarySearch.h), which a host started from the library's folder may expect.
struct PathKindWarning {
    kx::LibraryPathKind kind;
    // A plain function pointer keeps the table constexpr, so the lambdas below must stay without
    // captures; whatever a text needs has to arrive through these two parameters.
    std::string (*text)(std::string_view binPath, const std::string& path);
};

constexpr std::array<PathKindWarning, 3> kPathKindWarnings{{
    {kx::LibraryPathKind::FileName,
     [](std::string_view, const std::string& path) {
         return "the bin path is empty: the provider loads " + path +
                " by the system's safe search order, from the program's folder, the system "
                "folder or a folder the host added, never from the current folder or PATH";
     }},
    {kx::LibraryPathKind::Relative,
     [](std::string_view binPath, const std::string&) {
         return "the bin path \"" + std::string(binPath) +
                "\" is not a full path: the provider never resolves it against the current "
                "folder, and the load fails; give the folder with its drive, such as "
                "C:\\Program Files\\KX\\";
     }},
    {kx::LibraryPathKind::FromDriveRoot,
     [](std::string_view, const std::string& path) {
         return "the bin path names no drive: the provider loads \"" + path +
                "\" from the drive of the current folder; give the folder with its drive";
     }},
}};

} // namespace

std::optional<DiscoveryFailure> discoveryFailure(const std::vector<QueryLog>& queries) {
    // Exactly one line is required of the first query, which also makes first.front() valid below.
    // Comparing the other queries with it then holds them to one line as well.
    if (queries.empty() || queries.front().logLines.size() != 1) {
        return std::nullopt;
    }
    const std::vector<std::string>& first = queries.front().logLines;
    // Whole lines are compared, source prefix included, so one answered key or one differing error
    // code rules out a common cause.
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
    // This must come before the path kind is looked at: C:\KX joined to KXFwScan.dll gives
    // C:\KXKXFwScan.dll, which has a drive and a root and would pass as a full path. An empty bin
    // path goes on to the table instead.
    if (!binPath.empty() && binPath.back() != '\\' && binPath.back() != '/') {
        return "the bin path does not end with a backslash: the provider loads \"" +
               std::string(binPath) + std::string(libraryName) + "\"";
    }
    const std::string path = std::string(binPath) + std::string(libraryName);
    const kx::LibraryPathKind kind = kx::libraryPathKind(path);
    const auto warning =
        std::find_if(kPathKindWarnings.begin(), kPathKindWarnings.end(),
                     [kind](const PathKindWarning& entry) { return entry.kind == kind; });
    // A kind without a table entry needs no warning.
    if (warning == kPathKindWarnings.end()) {
        return std::nullopt;
    }
    return warning->text(binPath, path);
}

} // namespace kxquery
