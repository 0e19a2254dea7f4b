#include "ModeTable.h"

#include "Failure.h"
#include "QueryCommand.h"
#include "RecordCapture.h"
#include "RecordCommands.h"
#include "RecordReplay.h"
#include "discovery/KXDiscovery.h"
#include "provider/interface/KxSystemInfo.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/image/ProviderVersion.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/report/ReportCommand.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace kxquery {
namespace {

// The provider takes the setting as 8-bit text of the ANSI code page (kxtools::ansiText): a
// folder named in characters that page lacks reaches it under another name, where the load
// fails with advice for a missing library, or finds another folder's.
void requireAnsiBinPath(const std::string& binPath) {
    const std::string seen = kxtools::ansiRoundTrip(binPath);
    if (seen != binPath) {
        throw Failure("the bin path " + binPath + " has characters that the ANSI code page (" +
                      std::to_string(GetACP()) +
                      ") cannot represent: the provider reads the setting in that code page, "
                      "and would get " +
                      seen + "; give a folder whose path that code page can spell");
    }
}

// Before a run that asks the discovery library: refuses a bin path that the provider cannot
// be given, warns of what it will make of one where that is not what was probably meant, and
// says once when a stand-in will answer with a record file left in the environment.
void checkDiscovery(const Invocation& given) {
    requireAnsiBinPath(given.binPath);
    const std::optional<std::string> warning =
        binPathWarning(given.binPath, kx::kDiscoveryLibraryName);
    if (warning) {
        std::cerr << "kxquery: warning: " << *warning << '\n';
    }
    const std::optional<std::string> record = recordFromEnvironment(given.record);
    if (record) {
        std::cerr << "kxquery: note: " KXFWSCAN_RECORD_VARIABLE " is set, so a stand-in "
                     "discovery library answers with the record in "
                  << *record << ", not with its sample\n";
    }
}

int runKeys(const ModeCall& call, std::optional<std::string> binPath) {
    const Invocation& given = call.given;
    std::vector<std::string> keys = given.all ? allKeys() : std::vector<std::string>();
    keys.insert(keys.end(), given.keys.begin(), given.keys.end());
    return runQueries({keys, given.json, call.style.escapeValues, std::move(binPath),
                       given.provider, given.record});
}

int runQuery(const ModeCall& call) {
    checkDiscovery(call.given);
    return runKeys(call, call.given.binPath);
}

// The provider never gets to a discovery library to warn of.
int runQueryWithoutBinPath(const ModeCall& call) {
    return runKeys(call, std::nullopt);
}

int runCapture(const ModeCall& call) {
    checkDiscovery(call.given);
    try {
        captureRecord(call.given.binPath, call.given.capture);
    } catch (const Failure& failure) {
        throw Failure(std::string("capture failed, nothing written: ") + failure.what(),
                      failure.status());
    }
    std::cerr << "kxquery: wrote " << sizeof(kx::KxSystemInfo) << " bytes to " << call.given.capture
              << '\n';
    return kSucceeded;
}

int runExplainMode(const ModeCall& call) {
    const Invocation& given = call.given;
    if (given.record.empty()) {
        checkDiscovery(given);
    }
    requireStandinForReplay(given.binPath, given.record);
    return runExplain(given.binPath, given.record, {given.json, call.style.colour});
}

int runCompareMode(const ModeCall& call) {
    const std::vector<std::string>& files = call.given.keys;
    if (files.size() != 2) {
        throw Failure("--compare takes two record files, not " + std::to_string(files.size()));
    }
    return runCompare({files[0], files[1]}, {call.given.json, call.style.colour});
}

// combined: --no-bin-path was given too.
int runReportMode(const ModeCall& call) {
    const Invocation& given = call.given;
    try {
        return runReport({call.combined ? std::nullopt : std::optional<std::string>(given.binPath),
                          given.provider, given.report});
    } catch (const Failure& failure) {
        throw Failure(std::string("report failed, nothing written: ") + failure.what(),
                      failure.status());
    }
}

int runVersion(const ModeCall& call) {
    const VersionReport report = versionReport(call.given.provider);
    std::cout << report.text << '\n' << std::flush;
    return report.status;
}

constexpr unsigned kEveryOption = kKeys | kAll | kJson | kBinPath | kRecord;

// The query first, which no flag chooses; then the modes in the order --help lists them, which
// is also the order in which the first flag given chooses the mode and in which two flags given
// together are named. The columns are Mode's, in ModeTable.h.
const Mode kModes[] = {
    {"", "", nullptr, "", kEveryOption, "", false, runQuery},
    {"--capture", "FILE", &Invocation::capture,
     "Write the record the discovery library in the bin path hands out to FILE", kBinPath, "",
     false, runCapture},
    {"--explain", "", nullptr,
     "Print the record the discovery library in the bin path hands out (or the --record file) "
     "field by field",
     kJson | kBinPath | kRecord, "", false, runExplainMode},
    // --bin-path too, which it has no use for.
    {"--compare", "", nullptr,
     "Print the fields and entries in which the two captured records FILE1 FILE2 differ; the "
     "options may stand before, between or after them",
     kKeys | kJson | kBinPath, "", false, runCompareMode},
    {"--report", "FILE", &Invocation::report,
     "Write one JSON file for support to FILE: kxquery, the provider, the machine, the "
     "discovery library, its record and every key's answer, whatever fails on the way; with "
     "--no-bin-path, of a query with no Directories/BinPath setting",
     kBinPath, "--no-bin-path", true, runReportMode},
    {"--no-bin-path", "", nullptr,
     "Query with no Directories/BinPath setting, as a host whose services have none (their "
     "getValue fails): every key gives no value and the provider logs nothing",
     kKeys | kAll | kJson, "", false, runQueryWithoutBinPath},
    {"--version", "", nullptr,
     "Print kxquery's version and build, then the provider's path, FileVersion and build "
     "(takes --provider alone)",
     0, "", true, runVersion},
};

struct ModeOptionName {
    const char* name;
    ModeOption option;
};

// In the order their refusals are checked.
constexpr ModeOptionName kModeOptionNames[] = {{"KEY", kKeys},
                                               {"--all", kAll},
                                               {"--json", kJson},
                                               {"--bin-path", kBinPath},
                                               {"--record", kRecord}};

bool hasFlag(const Mode& mode) {
    return *mode.flag != '\0';
}

bool isGiven(const CLI::App& app, const Mode& mode) {
    return hasFlag(mode) && app.count(mode.flag) > 0;
}

bool combine(const Mode& one, const Mode& other) {
    return std::string_view(one.combinesWith) == other.flag ||
           std::string_view(other.combinesWith) == one.flag;
}

// Two modes' flags given together, or an option given with the flag of a mode that does not
// take it, is refused with both names. kxquery checks this itself once the command line is
// parsed: CLI11's exclusions report the first pair they meet, which for --explain --compare a b
// is KEY, the record files, and not the second mode.
void refuseOutsideTheirModes(const CLI::App& app) {
    for (auto mode = std::begin(kModes); mode != std::end(kModes); ++mode) {
        for (auto later = std::next(mode); later != std::end(kModes); ++later) {
            if (isGiven(app, *mode) && isGiven(app, *later) && !combine(*mode, *later)) {
                throw Failure(std::string(mode->flag) + " cannot be given with " + later->flag +
                              ": one mode at a time");
            }
        }
    }
    for (const Mode& mode : kModes) {
        for (const ModeOptionName& option : kModeOptionNames) {
            if (isGiven(app, mode) && app.count(option.name) > 0 &&
                (mode.takes & option.option) == 0) {
                throw Failure(std::string(mode.flag) + " does not take " + option.name);
            }
        }
    }
}

} // namespace

void defineModeFlags(CLI::App& app, Invocation& invocation) {
    CLI::Option& provider = *app.get_option("--provider");
    for (const Mode& mode : kModes) {
        if (!hasFlag(mode)) {
            continue;
        }
        CLI::Option& flag =
            mode.argumentTo != nullptr
                ? *app.add_option(mode.flag, invocation.*mode.argumentTo)->type_name(mode.argument)
                : *app.add_flag(mode.flag);
        if (mode.reportsMissingProvider) {
            letProviderBeMissing(flag, provider);
        }
    }
}

int runChosenMode(const CLI::App& app, const Invocation& given, const OutputStyle& style) {
    refuseOutsideTheirModes(app);
    const Mode* chosen = &kModes[0];
    for (const Mode& mode : kModes) {
        if (isGiven(app, mode)) {
            chosen = &mode;
            break;
        }
    }
    const bool combined = *chosen->combinesWith != '\0' && app.count(chosen->combinesWith) > 0;
    return chosen->run({given, style, combined});
}

std::vector<HelpLine> modeHelpLines() {
    std::vector<HelpLine> lines;
    for (const Mode& mode : kModes) {
        if (hasFlag(mode)) {
            const std::string argument =
                *mode.argument != '\0' ? std::string(" ") + mode.argument : std::string();
            lines.push_back({mode.flag + argument, mode.help});
        }
    }
    return lines;
}

} // namespace kxquery
