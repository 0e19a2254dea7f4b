// kxquery: loads KXProvider.dll as a host framework does and prints the values it gives.

#include "Failure.h"
#include "HelpText.h"
#include "QueryCommand.h"
#include "RecordCapture.h"
#include "RecordCommands.h"
#include "RecordReplay.h"
#include "discovery/DiscoveryNames.h"
#include "provider/interface/KXProvider.h"
#include "provider/interface/KxSystemInfo.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/console/OutputStyle.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/image/ProviderVersion.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/report/ReportCommand.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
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
enum class Mode { Query, QueryWithoutBinPath, Capture, Explain, Compare, Report };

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
    {"--no-bin-path", Mode::QueryWithoutBinPath, modes({Mode::Report})}};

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

// CLI11 refuses an option given with the flag of a mode that does not take it as it parses,
// and two modes' flags given together: after --help is answered and before --version is. Each
// refusal names the two options, as a group's count of its options would not.
void refuseOutsideTheirModes(CLI::App& app) {
    for (auto flag = std::begin(kModeFlags); flag != std::end(kModeFlags); ++flag) {
        for (auto later = std::next(flag); later != std::end(kModeFlags); ++later) {
            if (((flag->combinesWith | later->combinesWith) & modes({flag->mode, later->mode})) ==
                0) {
                app.get_option(flag->name)->excludes(app.get_option(later->name));
            }
        }
    }
    for (const ModeOption& option : kModeOptions) {
        for (const ModeFlag& flag : kModeFlags) {
            if ((option.takenIn & modes({flag.mode})) == 0) {
                app.get_option(option.name)->excludes(app.get_option(flag.name));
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

// CLI11's ExistingFile accepts files that exist but cannot be opened. A named function, not a
// lambda: clang-cl names this anonymous namespace after the source's absolute path, and a
// lambda's type would carry that name into the RTTI of the binary.
std::string readableFileError(const std::string& path) {
    errno = 0;
    return kxtools::openFile(path, "rb") ? std::string()
                                         : kxquery::fileError(path, "open it", errno);
}
const CLI::Validator kReadableFile(readableFileError, "FILE");

void defineOptions(CLI::App& app, Options& options) {
    const std::string folder = kxtools::programFolder();
    options.binPath = folder + kxtools::kSampleDiscoveryFolder;
    options.provider = folder + kx::kProviderLibraryName;

    app.add_option("KEY", options.keys,
                   "Value keys to ask for, in order (with --compare: FILE1 FILE2)");
    app.add_flag("--all", options.all, "Ask for every fixed and component key");
    app.add_flag("--json", options.json, "Print one JSON object");
    app.add_option("--bin-path", options.binPath,
                   "The Directories/BinPath setting, used as it is: end it with a backslash")
        ->capture_default_str();
    app.add_option("--provider", options.provider, "The provider DLL to load")
        ->capture_default_str()
        ->check(kReadableFile);
    app.add_option("--record", options.record,
                   "Replay this captured 448-byte record through the stand-in discovery library");
    CLI::Option_group* modeFlags =
        app.add_option_group("Modes", "One at a time, but --report takes --no-bin-path; without "
                                      "one, kxquery queries the keys");
    modeFlags->set_help_flag(); // CLI11 2.5 gives a group a --help of its own to list
    modeFlags->add_option(
        "--capture", options.capture,
        "Write the record the discovery library in the bin path hands out to FILE");
    modeFlags->add_flag("--explain", "Print the record the discovery library in the bin path "
                                     "hands out (or the --record file) field by field");
    modeFlags->add_flag("--compare",
                        "Print the fields and entries in which the two captured records FILE1 "
                        "FILE2 differ; the options may stand before, between or after them");
    CLI::Option* report = modeFlags->add_option(
        "--report", options.report,
        "Write one JSON file for support to FILE: kxquery, the provider, the machine, the "
        "discovery library, its record and every key's answer, whatever fails on the way");
    kxquery::letProviderBeMissing(*report, *app.get_option("--provider"));
    modeFlags->add_flag(
        "--no-bin-path",
        "Query with no Directories/BinPath setting, as a host whose services have none "
        "(their getValue fails): every key gives no value and the provider logs nothing");
    refuseOutsideTheirModes(app);
    app.add_flag("--no-color", options.noColor,
                 "No colour in --explain and --compare text, even on a console");
    kxquery::addVersionFlag(app, options.provider);
    app.footer(kxquery::helpFooter());
}

// What the provider will make of the bin path, where that is not what was probably meant.
void warnAboutBinPath(const std::string& binPath) {
    const std::optional<std::string> warning =
        kxquery::binPathWarning(binPath, kx::kDiscoveryLibraryName);
    if (warning) {
        std::cerr << "kxquery: warning: " << *warning << '\n';
    }
}

int runCapture(const Options& options) {
    warnAboutBinPath(options.binPath);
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
        warnAboutBinPath(options.binPath);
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

int run(const Options& options, Mode mode) {
    const kxquery::OutputStyle style = kxquery::outputStyle(
        kxquery::probeOutput(GetStdHandle(STD_OUTPUT_HANDLE)), options.json, options.noColor);
    const kxquery::RecordOutput output{options.json, style.colour};
    switch (mode) {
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
    warnAboutBinPath(options.binPath);
    return runQueries(options, style.escapeValues, options.binPath);
}

} // namespace

int main() {
    // Values are bytes: no newline translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    CLI::App app("kxquery: asks KXProvider.dll for KX firmware values, as a host does", "kxquery");
    Options options;
    defineOptions(app, options);
    const std::vector<std::string> arguments = kxquery::commandLineArguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kxquery::kSucceeded : kxquery::kFailed;
    }

    try {
        options.noBinPath = app.count("--no-bin-path") > 0;
        return run(options, modeOf(app));
    } catch (const Failure& failure) {
        return kxquery::reportFailure(failure, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kxquery::kFailed;
    }
}
