// kxquery: loads KXProvider.dll as a host framework does and prints the values it gives.

#include "DiscoveryNames.h"
#include "DynamicLibrary.h"
#include "HostServicesControl.h"
#include "KXProvider.h"
#include "KeyCatalog.h"
#include "ProgramFolder.h"
#include "ProviderVersion.h"
#include "RecordCapture.h"
#include "ValueReport.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

constexpr int kAllAnswered = 0;
constexpr int kSomeUnanswered = 1;
constexpr int kUsageOrLoadError = 2;

const char kFooter[] = R"(Keys:
  Fixed keys such as KX_System.FWVersion, and component keys: 18 characters the provider
  ignores, a code (.MDMV .WCOD .LOCL) and a field (.Flags .FwVer .CurrentInstId
  .CurrentUpvVer .ExpectedInstId .ExpectedUpvVer), e.g. KX_System.Firmware.LOCL.FwVer.
  --all asks every fixed key, then every component field with the prefix KX_System.Firmware.

Output:
  One KEY=VALUE line per answered key, the value's bytes as the provider gave them.
  Keys without a value are named on standard error, as are the provider's log lines.
  --json prints one object instead, key to value or null; bytes that are not valid UTF-8
  are replaced by U+FFFD.

Exit status: 0 every key answered, 1 some key not answered, 2 usage error, provider not
loadable, or capture failed.)";

struct Options {
    std::vector<std::string> keys;
    bool all = false;
    bool json = false;
    std::string binPath;
    std::string provider;
    std::string record;
    std::string capture;
};

// CLI11's ExistingFile accepts files that exist but cannot be opened.
const CLI::Validator kReadableFile(
    [](const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return "cannot read file: " + path;
        }
        std::fclose(file);
        return std::string();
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
    kxquery::addVersionFlag(app, options.provider);
    app.footer(kFooter);
}

int runQueries(const Options& options) {
    std::vector<std::string> keys = options.all ? kxquery::allKeys() : std::vector<std::string>();
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    if (keys.empty()) {
        std::cerr << "kxquery: no keys given: name keys or use --all (see --help)\n";
        return kUsageOrLoadError;
    }

    hostservices::setSetting(kx::kBinPathSetting, options.binPath);
    if (!options.record.empty()) {
        SetEnvironmentVariableA("KXFWSCAN_RECORD", options.record.c_str());
    }

    std::string loadError;
    const auto provider = kx::DynamicLibrary::load(options.provider, loadError);
    if (!provider) {
        std::cerr << "kxquery: cannot load the provider: " << loadError << '\n';
        return kUsageOrLoadError;
    }
    const auto getValue = provider->getFunction<kx::GetValueFn>(kx::kGetValueExportName);
    if (getValue == nullptr) {
        std::cerr << "kxquery: " << options.provider << " exports no " << kx::kGetValueExportName
                  << '\n';
        return kUsageOrLoadError;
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
    return kxquery::allAnswered(answers) ? kAllAnswered : kSomeUnanswered;
}

int runCapture(const Options& options) {
    const std::string error = kxquery::captureRecord(options.binPath, options.capture);
    if (!error.empty()) {
        std::cerr << "kxquery: capture failed, nothing written: " << error << '\n';
        return kUsageOrLoadError;
    }
    std::cerr << "kxquery: wrote " << sizeof(kx::KxSystemInfo) << " bytes to " << options.capture
              << '\n';
    return kAllAnswered;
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
        return app.exit(error) == 0 ? kAllAnswered : kUsageOrLoadError;
    }

    try {
        return options.capture.empty() ? runQueries(options) : runCapture(options);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kUsageOrLoadError;
    }
}
