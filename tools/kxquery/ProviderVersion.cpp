#include "ProviderVersion.h"

#include "KxVersion.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <vector>

namespace kxquery {
namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

std::string versionText(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_string(HIWORD(mostSignificant)) + "." + std::to_string(LOWORD(mostSignificant)) +
           "." + std::to_string(HIWORD(leastSignificant)) + "." +
           std::to_string(LOWORD(leastSignificant));
}

// The FileVersion of the file's version resource, or an empty text when it has none.
std::string fileVersion(const std::string& path) {
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    if (size == 0) {
        return std::string();
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) {
        return std::string();
    }
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::string();
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    if (info->dwSignature != kFixedInfoSignature) {
        return std::string();
    }
    return versionText(info->dwFileVersionMS, info->dwFileVersionLS);
}

std::string providerLine(const std::string& path) {
    const std::string subject = "provider " + path + ": ";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return subject + "missing";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return subject + "a folder, not a file";
    }
    const std::string version = fileVersion(path);
    return subject + (version.empty() ? "carries no version resource" : "FileVersion " + version);
}

// A provider that is missing is what --version reports, not a usage error: once --version is
// seen, the checks on --provider stand aside.
void deactivateChecks(CLI::Option& option) {
    try {
        for (int index = 0;; ++index) {
            option.get_validator(index)->active(false);
        }
    } catch (const CLI::OptionNotFound&) {
        // Past the last check.
    }
}

} // namespace

std::string versionReport(const std::string& providerPath) {
    return std::string("kxquery ") + kx::kProductVersion + "\n" + providerLine(providerPath);
}

void addVersionFlag(CLI::App& app, const std::string& providerPath) {
    CLI::Option* provider = app.get_option("--provider");
    CLI::Option* version =
        app.add_flag_callback(
               "--version", [provider] { deactivateChecks(*provider); },
               "Print kxquery's version, then the provider's path and FileVersion, and exit")
            ->trigger_on_parse();
    app.parse_complete_callback([version, &providerPath] {
        if (version->count() > 0) {
            throw CLI::CallForVersion(versionReport(providerPath), 0);
        }
    });
}

} // namespace kxquery
