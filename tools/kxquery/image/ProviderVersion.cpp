#include "ProviderVersion.h"

#include "KxVersion.h"
#include "ProviderAbi.h"
#include "discovery/DynamicLibrary.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/Failure.h"
#include "tools/kxquery/console/WindowsText.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {
namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

// System32's VERSION.dll by its full path. A bare name would take any module of that name
// already loaded, wherever it came from (under Wine, user32 imports it).
std::wstring systemVersionLibrary() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    folder.resize(length < folder.size() ? length : 0);
    return folder + L"\\version.dll";
}

// VERSION.dll is no KnownDLL: imported, it would be looked for first in kxquery's own folder,
// where a copy planted beside a kxquery unpacked into Downloads would run. So it is loaded
// from System32 alone, by its full path as every library is loaded (its imports from System32
// first), when --version needs it, and its functions typed by their declarations.
struct VersionApi {
    DWORD loadError = ERROR_SUCCESS;
    std::unique_ptr<kx::DynamicLibrary> module =
        kx::DynamicLibrary::load(systemVersionLibrary(), loadError);
    decltype(&GetFileVersionInfoSizeW) infoSize =
        function<decltype(&GetFileVersionInfoSizeW)>("GetFileVersionInfoSizeW");
    decltype(&GetFileVersionInfoW) info =
        function<decltype(&GetFileVersionInfoW)>("GetFileVersionInfoW");
    decltype(&VerQueryValueW) queryValue = function<decltype(&VerQueryValueW)>("VerQueryValueW");

    template <typename Function> Function function(const char* name) const {
        return module ? module->getFunction<Function>(name) : nullptr;
    }
    bool loaded() const { return infoSize != nullptr && info != nullptr && queryValue != nullptr; }
};

std::string versionText(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_string(HIWORD(mostSignificant)) + "." + std::to_string(LOWORD(mostSignificant)) +
           "." + std::to_string(HIWORD(leastSignificant)) + "." +
           std::to_string(LOWORD(leastSignificant));
}

// A string of the version resource in its first language (UTF-8), or an empty text without
// it. The wide API counts the string's length in characters; the text ends at its first NUL.
std::string versionString(const VersionApi& api, std::vector<char>& data, const char* name) {
    void* block = nullptr;
    UINT length = 0;
    if (!api.queryValue(data.data(), L"\\VarFileInfo\\Translation", &block, &length) ||
        length < 2 * sizeof(WORD)) {
        return std::string();
    }
    const auto* translation = static_cast<const WORD*>(block);
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                  translation[1], name);
    if (!api.queryValue(data.data(), kxtools::wideText(path).c_str(), &block, &length) ||
        length == 0) {
        return std::string();
    }
    const std::wstring_view text(static_cast<const wchar_t*>(block), length);
    return kxtools::utf8Text(text.substr(0, text.find(L'\0')));
}

// "FileVersion 1.0.0.0 (C++ ABI: ...)" from the file's version resource, or why there is none.
std::string fileVersion(const std::wstring& path) {
    const VersionApi api;
    if (!api.loaded()) {
        return "its version resource cannot be read: System32's version.dll " +
               (api.module ? std::string("lacks the version functions")
                           : "did not load: " + systemMessage(api.loadError, "version.dll"));
    }
    const std::string none = "carries no version resource";
    DWORD unused = 0;
    const DWORD size = api.infoSize(path.c_str(), &unused);
    if (size == 0) {
        return none;
    }
    std::vector<char> data(size);
    if (!api.info(path.c_str(), 0, size, data.data())) {
        return none;
    }
    void* block = nullptr;
    UINT length = 0;
    if (!api.queryValue(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return none;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    if (info->dwSignature != kFixedInfoSignature) {
        return none;
    }
    // Builds older than the Comments say nothing of their C++ interface.
    const std::string build = versionString(api, data, "Comments");
    return "FileVersion " + versionText(info->dwFileVersionMS, info->dwFileVersionLS) +
           (build.empty() ? ", its build not named" : " (" + build + ")");
}

// The provider's line, and whether it names a provider that no host of this build could load:
// missing, unreadable, no 32-bit Windows DLL or of the other C++ interface.
struct ProviderLine {
    std::string text;
    bool unusable;
};

ProviderLine providerLine(const std::string& path) {
    const std::string subject = "provider " + path + ": ";
    for (const auto problemOf : {providerFileProblem, providerImageProblem}) {
        const std::string problem = problemOf(path);
        if (!problem.empty()) {
            return {subject + problem, true};
        }
    }
    const std::string refusal = providerAbiRefusal(path);
    return {subject + fileVersion(kxtools::wideText(path)) +
                (refusal.empty() ? "" : "\n" + refusal),
            !refusal.empty()};
}

// A provider that is missing is what --version reports, not a usage error: once --version is
// seen, the checks on --provider stand aside. Its transforms stay, so the path reported and
// loaded is still the full one.
void deactivateChecks(CLI::Option& option) {
    try {
        for (int index = 0;; ++index) {
            CLI::Validator* validator = option.get_validator(index);
            validator->active(validator->get_modifying());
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

} // namespace kxquery
