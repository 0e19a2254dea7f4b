#pragma once

// kxquery --version: kxquery's own version and build (its C++ interface and compiler), then
// which provider it would load, the FileVersion and build that the file's version resource
// names, and a line more when the provider's imports show the other C++ interface. It answers
// "which provider is installed?" on a customer's machine, so a provider that is missing,
// carries no version or will not load is reported, not treated as an error.

#include <string>

namespace CLI {
class App;
}

namespace kxquery {

// Adds --version to app, which must already define --provider. providerPath is read once
// parsing is complete, so it holds the --provider value or its default by then.
void addVersionFlag(CLI::App& app, const std::string& providerPath);

// The lines --version prints, without the final line end.
std::string versionReport(const std::string& providerPath);

} // namespace kxquery
