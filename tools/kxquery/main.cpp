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

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using kxquery::Failure;

struct Options {
    std::vector<std::string> keys; // or, with --compare, the two record files
    bool all = false;
    bool json = false;
    std::string binPath;
    bool noBinPath = false;
    std::string provider;
    std::string record;
    std::string capture;
    bool captureGiven = false; // an empty name is a mistake to report, not an absent option
    bool explain = false;
    bool compare = false;
    bool noColor = false;
};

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

    auto* keys = app.add_option("KEY", options.keys,
                                "Value keys to ask for, in order (with --compare: FILE1 FILE2)");
    auto* all = app.add_flag("--all", options.all, "Ask for every fixed and component key");
    auto* json = app.add_flag("--json", options.json, "Print one JSON object");
    auto* binPath =
        app.add_option("--bin-path", options.binPath,
                       "The Directories/BinPath setting, used as it is: end it with a backslash")
            ->capture_default_str();
    app.add_option("--provider", options.provider, "The provider DLL to load")
        ->capture_default_str()
        ->check(kReadableFile);
    auto* record = app.add_option(
        "--record", options.record,
        "Replay this captured 448-byte record through the stand-in discovery library");
    app.add_option("--capture", options.capture,
                   "Write the record the discovery library in the bin path hands out to FILE")
        ->excludes(keys)
        ->excludes(all)
        ->excludes(json)
        ->excludes(record);
    auto* explain = app.add_flag("--explain", options.explain,
                                 "Print the record the discovery library in the bin path hands "
                                 "out (or the --record file) field by field")
                        ->excludes(keys)
                        ->excludes(all)
                        ->excludes("--capture");
    app.add_flag("--compare", options.compare,
                 "Print the fields and entries in which the two captured records FILE1 FILE2 "
                 "differ; the options may stand before, between or after them")
        ->excludes(all)
        ->excludes("--capture")
        ->excludes(record)
        ->excludes(explain);
    app.add_flag("--no-bin-path", options.noBinPath,
                 "Query with no Directories/BinPath setting, as a host whose services have none "
                 "(their getValue fails): every key gives no value and the provider logs nothing")
        ->excludes(binPath)
        ->excludes(record)
        ->excludes("--capture")
        ->excludes(explain)
        ->excludes("--compare");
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

int runCompare(const Options& options, const kxquery::RecordOutput& output) {
    if (options.keys.size() != 2) {
        throw Failure("--compare takes two record files, not " +
                      std::to_string(options.keys.size()));
    }
    return kxquery::runCompare({options.keys[0], options.keys[1]}, output);
}

int run(const Options& options) {
    const kxquery::OutputStyle style = kxquery::outputStyle(
        kxquery::probeOutput(GetStdHandle(STD_OUTPUT_HANDLE)), options.json, options.noColor);
    const kxquery::RecordOutput output{options.json, style.colour};
    if (options.captureGiven) {
        return runCapture(options);
    }
    if (options.compare) {
        return runCompare(options, output);
    }
    if (options.explain) {
        if (options.record.empty()) {
            warnAboutBinPath(options.binPath);
        }
        kxquery::requireStandinForReplay(options.binPath, options.record);
        return kxquery::runExplain(options.binPath, options.record, output);
    }
    std::vector<std::string> keys = options.all ? kxquery::allKeys() : std::vector<std::string>();
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    if (options.noBinPath) {
        return kxquery::runQueries(
            {keys, options.json, style.escapeValues, std::nullopt, options.provider, {}});
    }
    warnAboutBinPath(options.binPath);
    return kxquery::runQueries({keys, options.json, style.escapeValues, options.binPath,
                                options.provider, options.record});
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
    options.captureGiven = app.count("--capture") > 0;

    try {
        return run(options);
    } catch (const Failure& failure) {
        return kxquery::reportFailure(failure, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kxquery::kFailed;
    }
}
