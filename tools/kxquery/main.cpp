// kxquery: loads KXProvider.dll as a host framework does and prints the values it gives.

#include "DiscoveryNames.h"
#include "DynamicLibrary.h"
#include "ExitStatus.h"
#include "Failure.h"
#include "HelpText.h"
#include "HostServicesControl.h"
#include "KXFwScanControl.h"
#include "KXProvider.h"
#include "KeyCatalog.h"
#include "OwnedFile.h"
#include "ProgramFolder.h"
#include "ProviderAbi.h"
#include "ProviderVersion.h"
#include "RecordCapture.h"
#include "RecordCommands.h"
#include "ValueReport.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

using kxquery::kFailed;
using kxquery::kSomeUnanswered;
using kxquery::kSucceeded;

struct Options {
    std::vector<std::string> keys;
    bool all = false;
    bool json = false;
    std::string binPath;
    std::string provider;
    std::string record;
    std::string capture;
    bool explain = false;
    std::vector<std::string> compare;
    bool noColor = false;
};

// CLI11's ExistingFile accepts files that exist but cannot be opened.
const CLI::Validator kReadableFile(
    [](const std::string& path) {
        return kxquery::openFile(path, "rb") ? std::string() : "cannot read file: " + path;
    },
    "FILE");

void defineOptions(CLI::App& app, Options& options) {
    const std::string folder = kxtools::programFolder();
    options.binPath = folder + kxtools::kSampleDiscoveryFolder;
    options.provider = folder + kx::kProviderLibraryName;

    auto* keys = app.add_option("KEY", options.keys, "Value keys to ask for, in order");
    auto* all = app.add_flag("--all", options.all, "Ask for every fixed and component key");
    auto* json = app.add_flag("--json", options.json, "Print one JSON object");
    app.add_option("--bin-path", options.binPath,
                   "The Directories/BinPath setting, used as it is: end it with a backslash")
        ->capture_default_str();
    app.add_option("--provider", options.provider, "The provider DLL to load")
        ->capture_default_str()
        ->check(kReadableFile);
    app.add_option("--record", options.record,
                   "Replay this captured 448-byte record through the stand-in discovery library")
        ->check(kReadableFile);
    app.add_option("--capture", options.capture,
                   "Write the record the discovery library in the bin path hands out to FILE")
        ->excludes(keys)
        ->excludes(all)
        ->excludes(json);
    auto* explain = app.add_flag("--explain", options.explain,
                                 "Print the record the discovery library in the bin path hands "
                                 "out (or the --record file) field by field")
                        ->excludes(keys)
                        ->excludes(all)
                        ->excludes("--capture");
    app.add_option("--compare", options.compare,
                   "Print the fields and entries in which two captured records differ")
        ->type_name("FILE")
        ->expected(2)
        ->excludes(keys)
        ->excludes(all)
        ->excludes("--capture")
        ->excludes("--record")
        ->excludes(explain);
    app.add_flag("--no-color", options.noColor,
                 "No colour in --explain and --compare text, even on a console");
    kxquery::addVersionFlag(app, options.provider);
    app.footer(kxquery::helpFooter());
}

int runQueries(const Options& options) {
    std::vector<std::string> keys = options.all ? kxquery::allKeys() : std::vector<std::string>();
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    if (keys.empty()) {
        std::cerr << "kxquery: no keys given: name keys or use --all (see --help)\n";
        return kFailed;
    }

    hostservices::setSetting(kx::kBinPathSetting, options.binPath);
    if (!options.record.empty()) {
        SetEnvironmentVariableA(KXFWSCAN_RECORD_VARIABLE, options.record.c_str());
    }

    kxquery::requireProviderAbi(options.provider);
    std::string loadError;
    const auto provider = kx::DynamicLibrary::load(options.provider, loadError);
    if (!provider) {
        std::cerr << "kxquery: cannot load the provider: " << loadError << '\n';
        return kFailed;
    }
    const auto getValue = provider->getFunction<kx::GetValueFn>(kx::kGetValueExportName);
    if (getValue == nullptr) {
        std::cerr << "kxquery: " << options.provider << " exports no " << kx::kGetValueExportName
                  << '\n';
        return kFailed;
    }

    std::vector<kxquery::Answer> answers;
    for (const std::string& key : keys) {
        std::vector<std::string> values;
        const bool answered = getValue(key, values) && !values.empty();
        answers.push_back(
            {key, answered ? std::optional<std::string>(values.back()) : std::nullopt});
    }
    if (options.json) {
        kxquery::writeJson(answers, std::cout, std::cerr);
    } else {
        kxquery::writePlain(answers, std::cout, std::cerr);
    }
    return kxquery::allAnswered(answers) ? kSucceeded : kSomeUnanswered;
}

int runCapture(const Options& options) {
    const std::string error = kxquery::captureRecord(options.binPath, options.capture);
    if (!error.empty()) {
        std::cerr << "kxquery: capture failed, nothing written: " << error << '\n';
        return kFailed;
    }
    std::cerr << "kxquery: wrote " << sizeof(kx::KxSystemInfo) << " bytes to " << options.capture
              << '\n';
    return kSucceeded;
}

int run(const Options& options) {
    const kxquery::RecordOutput output{options.json, !options.noColor};
    if (!options.capture.empty()) {
        return runCapture(options);
    }
    if (options.explain) {
        return kxquery::runExplain(options.binPath, options.record, output);
    }
    if (!options.compare.empty()) {
        return kxquery::runCompare({options.compare[0], options.compare[1]}, output);
    }
    return runQueries(options);
}

} // namespace

int main(int argc, char** argv) {
    // Values are bytes: no newline translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    CLI::App app("kxquery: asks KXProvider.dll for KX firmware values, as a host does", "kxquery");
    Options options;
    defineOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kSucceeded : kFailed;
    }

    try {
        return run(options);
    } catch (const kxquery::Failure& failure) {
        return kxquery::reportFailure(failure, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kFailed;
    }
}
