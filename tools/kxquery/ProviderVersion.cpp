/*
 * Answers --version with kxquery's own build and what the provider file says of itself, read from
 * its version resource and imports without loading it. addVersionFlag ties this to the parser in
 * two steps: seeing the flag switches off the checks on --provider, and the end of parsing throws
 * the finished report as CLI::CallForVersion.
 */
#include "ProviderVersion.h"

#include "KxVersion.h"
#include "ProviderAbi.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <cstdio>
#include <vector>

namespace kxquery {
namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

std::string versionText(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_string(HIWORD(mostSignificant)) + "." + std::to_string(LOWORD(mostSignificant)) +
           "." + std::to_string(HIWORD(leastSignificant)) + "." +
           std::to_string(LOWORD(leastSignificant));
}

// A string of the version resource in its first language, or an empty text without it.
std::string versionString(std::vector<char>& data, const char* name) {
    void* block = nullptr;
    UINT length = 0;
    // The length is in bytes here, and one pair of language and code page takes four.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &block, &length) ||
        length < 2 * sizeof(WORD)) {
        return std::string();
    }
    const auto* translation = static_cast<const WORD*>(block);
    char path[64];
    // The pair names the string table in hexadecimal, e.g. 0x0409 and 0x04B0 give 040904b0.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                  translation[1], name);
    if (!VerQueryValueA(data.data(), path, &block, &length) || length == 0) {
        return std::string();
    }
    // For a string the length counts the closing null, which is left off.
    return std::string(static_cast<const char*>(block), length - 1);
}

// "FileVersion 1.0.0.0 (C++ ABI: ...)" from the file's version resource, or an empty text
// when it has none.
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
    // Builds older than the Comments say nothing of their C++ interface.
    const std::string build = versionString(data, "Comments");
    return "FileVersion " + versionText(info->dwFileVersionMS, info->dwFileVersionLS) +
           (build.empty() ? ", its build not named" : " (" + build + ")");
}

std::string providerLine(const std::string& path) {
    const std::string subject = "provider " + path + ": ";
    // Asked first, so that a missing file or a folder is named as such and not as a file without a
    // version resource.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return subject + "missing";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return subject + "a folder, not a file";
    }
    const std::string version = fileVersion(path);
    const std::string refusal = providerAbiRefusal(path);
    return subject + (version.empty() ? "carries no version resource" : version) +
           (refusal.empty() ? "" : "\n" + refusal);
}

// A provider that is missing is what --version reports, not a usage error: once --version is
// seen, the checks on --provider stand aside.
void deactivateChecks(CLI::Option& option) {
    try {
        // The loop has no end test: get_validator throws for an index past the last check.
        for (int index = 0;; ++index) {
            option.get_validator(index)->active(false);
        }
    } catch (const CLI::OptionNotFound&) {
        // Past the last check.
    }
}

} // namespace

std::string versionReport(const std::string& providerPath) {
    return std::string("kxquery ") + kx::kProductVersion + " (" + kx::kBuildIdentity + ")\n" +
           providerLine(providerPath);
}

// Keeps a reference to providerPath and a pointer to the option, so the string and app must both
// live until parsing is over.
void addVersionFlag(CLI::App& app, const std::string& providerPath) {
    CLI::Option* provider = app.get_option("--provider");
    CLI::Option* version =
        app.add_flag_callback(
               "--version", [provider] { deactivateChecks(*provider); },
               "Print kxquery's version and build, then the provider's path, FileVersion and "
               "build, and exit")
            ->trigger_on_parse();
    app.parse_complete_callback([version, &providerPath] {
        if (version->count() > 0) {
            // Leaves the parse as an exception with exit code 0, which the caller of parse has to
            // catch and print.
            throw CLI::CallForVersion(versionReport(providerPath), 0);
        }
    });
}

} // namespace kxquery
