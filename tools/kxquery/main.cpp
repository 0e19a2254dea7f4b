// kxquery: loads KXProvider.dll as a host framework does and prints the values it gives.

#include "Failure.h"
#include "HelpText.h"
#include "QueryCommand.h"
#include "RecordCapture.h"
#include "RecordCommands.h"
#include "RecordReplay.h"
#include "discovery/KXDiscovery.h"
#include "provider/interface/KXProvider.h"
#include "provider/interface/KxSystemInfo.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tools/common/FullPath.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/console/OutputStyle.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/image/ProviderAbi.h"
#include "tools/kxquery/image/ProviderVersion.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/report/ReportCommand.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kxquery::Failure;

struct Options {
    std::vector<std::string> keys; // or, with --compare, the two record files
    bool all = false;
    bool json = false;
    std::string binPath;
    std::string provider;
    std::string record;
    std::string capture;
    std::string report;
    bool noBinPath = false; // with --report: the report of a query without the setting
    bool noColor = false;
};

// What kxquery does: a query of the keys unless a mode's flag chooses another.
enum class Mode { Query, QueryWithoutBinPath, Capture, Explain, Compare, Report, Version };

using Modes = unsigned;
constexpr Modes modes(std::initializer_list<Mode> list) {
    Modes set = 0;
    for (const Mode mode : list) {
        set |= 1U << static_cast<unsigned>(mode);
    }
    return set;
}

// A mode's flag, and the modes whose flags it may stand beside: it then says how they run.
// The first flag given in this order chooses the mode.
struct ModeFlag {
    const char* name;
    Mode mode;
    Modes combinesWith;
};
constexpr ModeFlag kModeFlags[] = {
    {"--capture", Mode::Capture, 0},
    {"--explain", Mode::Explain, 0},
    {"--compare", Mode::Compare, 0},
    {"--report", Mode::Report, 0},
    {"--no-bin-path", Mode::QueryWithoutBinPath, modes({Mode::Report})},
    {"--version", Mode::Version, 0}};

// The options that some modes take and others refuse, with the modes that take them; every
// other option is taken in every mode. A query takes them all, as it has no flag to refuse by.
struct ModeOption {
    const char* name;
    Modes takenIn;
};
constexpr ModeOption kModeOptions[] = {
    {"KEY", modes({Mode::Query, Mode::QueryWithoutBinPath, Mode::Compare})},
    {"--all", modes({Mode::Query, Mode::QueryWithoutBinPath})},
    {"--json", modes({Mode::Query, Mode::QueryWithoutBinPath, Mode::Explain, Mode::Compare})},
    {"--bin-path", modes({Mode::Query, Mode::Capture, Mode::Explain, Mode::Compare, Mode::Report})},
    {"--record", modes({Mode::Query, Mode::Explain})},
};

// Two modes' flags given together, or an option given with the flag of a mode that does not
// take it, is refused with both names. kxquery checks this itself once the command line is
// parsed: CLI11's exclusions report the first pair they meet, which for --explain --compare a b
// is KEY, the record files, and not the second mode.
void refuseOutsideTheirModes(const CLI::App& app) {
    for (auto flag = std::begin(kModeFlags); flag != std::end(kModeFlags); ++flag) {
        for (auto later = std::next(flag); later != std::end(kModeFlags); ++later) {
            const bool combine = ((flag->combinesWith | later->combinesWith) &
                                  modes({flag->mode, later->mode})) != 0;
            if (app.count(flag->name) > 0 && app.count(later->name) > 0 && !combine) {
                throw Failure(std::string(flag->name) + " cannot be given with " + later->name +
                              ": one mode at a time");
            }
        }
    }
    for (const ModeFlag& flag : kModeFlags) {
        for (const ModeOption& option : kModeOptions) {
            if (app.count(flag.name) > 0 && app.count(option.name) > 0 &&
                (option.takenIn & modes({flag.mode})) == 0) {
                throw Failure(std::string(flag.name) + " does not take " + option.name);
            }
        }
    }
}

Mode modeOf(const CLI::App& app) {
    for (const ModeFlag& flag : kModeFlags) {
        if (app.count(flag.name) > 0) {
            return flag.mode;
        }
    }
    return Mode::Query;
}

// --provider as the full path that is checked, reported and loaded: LoadLibraryW would search
// its DLL folders for a relative name, kxquery's own first, not the current folder where the
// checks look. Named functions, not lambdas: clang-cl names this anonymous namespace after the
// source's absolute path, and a lambda's type would carry that name into the RTTI of the binary.
std::string madeFull(std::string& path) {
    path = kxtools::fullPath(path);
    return std::string();
}
const CLI::Validator kFullPath(madeFull, "", "full path");

// CLI11's ExistingFile accepts files that exist but cannot be opened, and folders. What the
// file holds is the query's to check, which answers with --json as well.
std::string providerFileError(const std::string& path) {
    const std::string problem = kxquery::providerFileProblem(path);
    return problem.empty() ? problem : path + ": " + problem;
}
const CLI::Validator kProviderFile(providerFileError, "FILE");

// The options' words are in the help text (HelpText.cpp), which kxquery prints itself.
void defineOptions(CLI::App& app, Options& options) {
    const std::string folder = kxtools::programFolder();
    options.binPath = folder + kxtools::kSampleDiscoveryFolder;
    options.provider = folder + kx::kProviderLibraryName;

    app.set_help_flag("-h,--help");
    app.add_option("KEY", options.keys);
    app.add_flag("--all", options.all);
    app.add_flag("--json", options.json);
    app.add_option("--bin-path", options.binPath)->type_name("DIR");
    app.add_option("--provider", options.provider)
        ->type_name("FILE")
        ->transform(kFullPath)
        ->check(kProviderFile);
    app.add_option("--record", options.record)->type_name("FILE");
    app.add_option("--capture", options.capture)->type_name("FILE");
    kxquery::letProviderBeMissing(*app.add_option("--report", options.report)->type_name("FILE"),
                                  *app.get_option("--provider"));
    app.add_flag("--explain");
    app.add_flag("--compare");
    app.add_flag("--no-bin-path");
    app.add_flag("--no-color", options.noColor);
    kxquery::addVersionFlag(app);
}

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
void checkDiscovery(const Options& options) {
    requireAnsiBinPath(options.binPath);
    const std::optional<std::string> warning =
        kxquery::binPathWarning(options.binPath, kx::kDiscoveryLibraryName);
    if (warning) {
        std::cerr << "kxquery: warning: " << *warning << '\n';
    }
    const std::optional<std::string> record = kxquery::recordFromEnvironment(options.record);
    if (record) {
        std::cerr << "kxquery: note: " KXFWSCAN_RECORD_VARIABLE " is set, so a stand-in "
                     "discovery library answers with the record in "
                  << *record << ", not with its sample\n";
    }
}

int runCapture(const Options& options) {
    checkDiscovery(options);
    try {
        kxquery::captureRecord(options.binPath, options.capture);
    } catch (const Failure& failure) {
        throw Failure(std::string("capture failed, nothing written: ") + failure.what(),
                      failure.status());
    }
    std::cerr << "kxquery: wrote " << sizeof(kx::KxSystemInfo) << " bytes to " << options.capture
              << '\n';
    return kxquery::kSucceeded;
}

int runReport(const Options& options) {
    try {
        return kxquery::runReport(
            {options.noBinPath ? std::nullopt : std::optional<std::string>(options.binPath),
             options.provider, options.report});
    } catch (const Failure& failure) {
        throw Failure(std::string("report failed, nothing written: ") + failure.what(),
                      failure.status());
    }
}

int runCompare(const Options& options, const kxquery::RecordOutput& output) {
    if (options.keys.size() != 2) {
        throw Failure("--compare takes two record files, not " +
                      std::to_string(options.keys.size()));
    }
    return kxquery::runCompare({options.keys[0], options.keys[1]}, output);
}

int runExplain(const Options& options, const kxquery::RecordOutput& output) {
    if (options.record.empty()) {
        checkDiscovery(options);
    }
    kxquery::requireStandinForReplay(options.binPath, options.record);
    return kxquery::runExplain(options.binPath, options.record, output);
}

int runQueries(const Options& options, bool escapeValues, std::optional<std::string> binPath) {
    std::vector<std::string> keys = options.all ? kxquery::allKeys() : std::vector<std::string>();
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    return kxquery::runQueries(
        {keys, options.json, escapeValues, std::move(binPath), options.provider, options.record});
}

int runVersion(const Options& options) {
    const kxquery::VersionReport report = kxquery::versionReport(options.provider);
    std::cout << report.text << '\n' << std::flush;
    return report.status;
}

int run(const Options& options, Mode mode) {
    const bool noColour =
        kxquery::colourTurnedOff(options.noColor, kxquery::environmentText(L"NO_COLOR"));
    const kxquery::OutputStyle style = kxquery::outputStyle(
        kxquery::probeOutput(GetStdHandle(STD_OUTPUT_HANDLE)), options.json, noColour);
    const kxquery::RecordOutput output{options.json, style.colour};
    switch (mode) {
    case Mode::Version:
        return runVersion(options);
    case Mode::Capture:
        return runCapture(options);
    case Mode::Explain:
        return runExplain(options, output);
    case Mode::Compare:
        return runCompare(options, output);
    case Mode::Report:
        return runReport(options);
    case Mode::QueryWithoutBinPath: // the provider never gets to a discovery library to warn of
        return runQueries(options, style.escapeValues, std::nullopt);
    case Mode::Query:
        break;
    }
    checkDiscovery(options);
    return runQueries(options, style.escapeValues, options.binPath);
}

} // namespace

int main() {
    // Values are bytes: no newline translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    CLI::App app;
    Options options;
    defineOptions(app, options);
    const std::vector<std::string> arguments = kxquery::commandLineArguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        std::cout << kxquery::helpText(kxtools::kSampleDiscoveryFolder) << std::flush;
        return kxquery::kSucceeded;
    } catch (const CLI::ParseError& error) {
        // CLI11's own words, with the prefix every message of kxquery's has.
        std::cerr << "kxquery: " << error.what() << "; kxquery --help lists the options\n";
        return kxquery::kFailed;
    }

    try {
        refuseOutsideTheirModes(app);
        options.noBinPath = app.count("--no-bin-path") > 0;
        return run(options, modeOf(app));
    } catch (const Failure& failure) {
        return kxquery::reportFailure(failure, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kxquery::kFailed;
    }
}
