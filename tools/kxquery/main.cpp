// kxquery: loads KXProvider.dll as a host framework does and prints the values it gives.

#include "Failure.h"
#include "HelpText.h"
#include "ModeTable.h"
#include "provider/interface/KXProvider.h"
#include "tools/common/FullPath.h"
#include "tools/common/ProgramFolder.h"
#include "tools/kxquery/console/OutputStyle.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/image/ProviderAbi.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kxquery::Failure;
using kxquery::Invocation;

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

// The options' words are in the help text (HelpText.cpp), which kxquery prints itself; the
// modes' flags, and their words, are in ModeTable.cpp.
void defineOptions(CLI::App& app, Invocation& given) {
    const std::string folder = kxtools::programFolder();
    given.binPath = folder + kxtools::kSampleDiscoveryFolder;
    given.provider = folder + kx::kProviderLibraryName;

    app.set_help_flag("-h,--help");
    app.add_option("KEY", given.keys);
    app.add_flag("--all", given.all);
    app.add_flag("--json", given.json);
    app.add_option("--bin-path", given.binPath)->type_name("DIR");
    app.add_option("--provider", given.provider)
        ->type_name("FILE")
        ->transform(kFullPath)
        ->check(kProviderFile);
    app.add_option("--record", given.record)->type_name("FILE");
    app.add_flag("--no-color", given.noColor);
    kxquery::defineModeFlags(app, given);
}

kxquery::OutputStyle outputStyle(const Invocation& given) {
    const bool noColour =
        kxquery::colourTurnedOff(given.noColor, kxquery::environmentText(L"NO_COLOR"));
    return kxquery::outputStyle(kxquery::probeOutput(GetStdHandle(STD_OUTPUT_HANDLE)), given.json,
                                noColour);
}

} // namespace

int main() {
    // Values are bytes: no newline translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    CLI::App app;
    Invocation given;
    defineOptions(app, given);
    const std::vector<std::string> arguments = kxquery::commandLineArguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        std::cout << kxquery::helpText(kxtools::kSampleDiscoveryFolder, kxquery::modeHelpLines())
                  << std::flush;
        return kxquery::kSucceeded;
    } catch (const CLI::ParseError& error) {
        // CLI11's own words, with the prefix every message of kxquery's has.
        std::cerr << "kxquery: " << error.what() << "; kxquery --help lists the options\n";
        return kxquery::kFailed;
    }

    try {
        return kxquery::runChosenMode(app, given, outputStyle(given));
    } catch (const Failure& failure) {
        return kxquery::reportFailure(failure, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kxquery: the query failed: " << error.what() << '\n';
        return kxquery::kFailed;
    }
}
