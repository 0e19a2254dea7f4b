#pragma once

// What kxquery --report finds, before it is written: one document for support, whatever state
// the machine is in. Each part says how far its step got; a step that failed holds the words
// kxquery would print for it. It holds only what kxquery reads or loads, paths, versions, the
// record and the answers: no environment variable but the two the stand-in discovery library
// takes, which change the answers.

#include "provider/interface/KxSystemInfo.h"
#include "tools/kxquery/report/MachineFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxquery {

// The report's own format: its "$schema" member names the schema beside kxquery, and its
// version changes whenever a member changes its meaning.
inline constexpr char kReportSchema[] = "kxquery.schema.json";
inline constexpr std::size_t kReportVersion = 1;

// A DLL as the report describes it, from its file, whether or not it loaded.
struct DllFacts {
    std::string path;                  // as kxquery named it to the loader, UTF-8
    bool present = false;              // a file is there
    std::string kind;                  // "a 32-bit DLL", "a 64-bit DLL", "not a Windows DLL"
    std::string versionResource;       // as --version prints it, or empty for none
    std::optional<std::string> sha256; // none where the file cannot be read
    std::optional<bool> signature;     // a certificate table; none: no image
    std::optional<std::vector<std::string>> imports; // none: no readable import table
};

struct ProviderPart {
    DllFacts file;
    std::string loadedPath; // the module's full path, read while it was loaded, or empty
    std::string abi;        // the C++ interface its imports show, or empty for none
    std::string abiRefusal; // why kxquery refuses it, or empty
};

struct DiscoveryPart {
    std::optional<std::string> binPath; // none for --no-bin-path: the setting was left out
    std::string binPathKind;            // "full path", "file name", "relative", ...
    std::string binPathWarning;         // kxquery's warning on it, or empty
    DllFacts library;
    bool called = false;          // whether kxquery loaded it (it had a bin path)
    unsigned long loadError = 0;  // 0 when it loaded
    std::string loadErrorMessage; // the system's words for loadError
    std::string loadedPath;
    bool exportsEntry = false;
    std::vector<std::string> importFolders;  // where its imports are looked for
    std::vector<std::string> missingImports; // a line for each import not found there
    std::string problem;                     // what went wrong, as --explain says it, or empty
};

struct RecordPart {
    std::uint32_t result; // what GetUpdKxInfo returned
    kx::KxSystemInfo record;
};

struct KeyAnswer {
    std::string key;
    std::optional<std::string> value;
    std::string failure;               // why there is no value, where there is none
    std::vector<std::string> logLines; // the provider's, in the order it wrote them
    std::int64_t microseconds;
};

struct AnswersPart {
    std::vector<std::string> failure; // the query's lines when it failed as a whole
    std::string diagnosis;            // what it means when every key failed the same way
    std::vector<KeyAnswer> keys;
};

struct DiscoveryTiming {
    std::int64_t load;
    std::optional<std::int64_t> call;
    std::optional<std::int64_t> unload;
};

struct ReportDocument {
    std::string version;  // kxquery's
    std::string abi;      // kxquery's C++ interface
    std::string compiler; // kxquery's
    ProviderPart provider;
    MachineFacts machine;
    std::vector<std::pair<std::string, std::string>> variables; // KXFWSCAN_RECORD, _RESULT
    DiscoveryPart discovery;
    std::optional<RecordPart> record; // none when GetUpdKxInfo was never called
    AnswersPart answers;
    std::optional<DiscoveryTiming> timing; // none when the library was never asked for
};

} // namespace kxquery
