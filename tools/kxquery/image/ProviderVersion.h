#pragma once

// kxquery --version: kxquery's own version and build (its C++ interface and compiler), then
// which provider it would load, the FileVersion and build that the file's version resource
// names, and a line more when the provider's imports show the other C++ interface. It answers
// "which provider is installed?" on a customer's machine, so a provider that is missing,
// carries no version or will not load is reported on standard output, not as a usage error;
// the exit status is 2 for a provider that no host of this build could load (missing,
// unreadable, not a 32-bit Windows image, or of the other C++ interface), 0 otherwise.

#include <string>

namespace CLI {
class Option;
} // namespace CLI

namespace kxquery {

// For a mode that reports on a missing provider (--version, --report): once mode's flag is
// seen, the checks on provider stand aside.
void letProviderBeMissing(CLI::Option& mode, CLI::Option& provider);

struct VersionReport {
    std::string text; // the lines --version prints, without the final line end
    int status;       // kSucceeded, or kFailed for a provider no host of this build could load
};

VersionReport versionReport(const std::string& providerPath);

// What the version resource of the DLL at path (UTF-8) says, as --version prints it:
// "FileVersion 1.0.0.0 (C++ ABI: ...; compiler: ...)"; empty for a file without one.
std::string fileVersionLine(const std::string& path);

} // namespace kxquery
