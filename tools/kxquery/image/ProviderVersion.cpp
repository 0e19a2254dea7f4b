#include "ProviderVersion.h"

#include "ImageFile.h"
#include "ImageWords.h"
#include "KxVersion.h"
#include "ProviderAbi.h"
#include "provider/interface/KXProvider.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/files/WideText.h"
#include "tools/kxquery/Failure.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {
namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

std::string versionText(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_string(HIWORD(mostSignificant)) + "." + std::to_string(LOWORD(mostSignificant)) +
           "." + std::to_string(HIWORD(leastSignificant)) + "." +
           std::to_string(LOWORD(leastSignificant));
}

// A string of the version resource in its first language (UTF-8), or an empty text without
// it. The wide API counts the string's length in characters; the text ends at its first NUL.
std::string versionString(std::vector<char>& data, const char* name) {
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &block, &length) ||
        length < 2 * sizeof(WORD)) {
        return std::string();
    }
    const auto* translation = static_cast<const WORD*>(block);
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                  translation[1], name);
    if (!VerQueryValueW(data.data(), kxtools::wideText(path).c_str(), &block, &length) ||
        length == 0) {
        return std::string();
    }
    const std::wstring_view text(static_cast<const wchar_t*>(block), length);
    return kxtools::utf8Text(text.substr(0, text.find(L'\0')));
}

// "FileVersion 1.0.0.0 (C++ ABI: ...)" from the file's version resource, or an empty text
// when it has none.
std::string fileVersion(const std::wstring& path) {
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0) {
        return std::string();
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        return std::string();
    }
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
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

// The provider's line, and whether it names a provider that no host of this build could load:
// missing, unreadable, no 32-bit Windows image or of the other C++ interface.
struct ProviderLine {
    std::string text;
    bool unusable;
};

ProviderLine providerLine(const std::string& path) {
    const std::string subject = "provider " + path + ": ";
    const std::wstring widePath = kxtools::wideText(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {subject + "missing", true};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {subject + "a folder, not a file", true};
    }
    errno = 0;
    if (!kxtools::openFile(path, "rb")) {
        return {subject + "cannot be read: " + std::strerror(errno), true};
    }
    const ImageKind kind = imageKind(readImageFile(path));
    if (kind != ImageKind::Pe32) {
        const ImageWords words = imageWords(kind, kx::kProviderLibraryName);
        return {subject + words.what + "; " + words.advice, true};
    }
    const std::string version = fileVersion(widePath);
    const std::string refusal = providerAbiRefusal(path);
    return {subject + (version.empty() ? "carries no version resource" : version) +
                (refusal.empty() ? "" : "\n" + refusal),
            !refusal.empty()};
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

std::string fileVersionLine(const std::string& path) {
    return fileVersion(kxtools::wideText(path));
}

VersionReport versionReport(const std::string& providerPath) {
    const ProviderLine provider = providerLine(providerPath);
    return {std::string("kxquery ") + kx::kProductVersion + " (" + kx::kBuildIdentity + ")\n" +
                provider.text,
            provider.unusable ? kFailed : kSucceeded};
}

void letProviderBeMissing(CLI::Option& mode, CLI::Option& provider) {
    CLI::Option* checked = &provider;
    mode.each([checked](const std::string&) { deactivateChecks(*checked); })->trigger_on_parse();
}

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
            const VersionReport report = versionReport(providerPath);
            throw CLI::CallForVersion(report.text, report.status);
        }
    });
}

} // namespace kxquery
