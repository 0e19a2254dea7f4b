#include "ReportCommand.h"

#include "Elapsed.h"
#include "KxVersion.h"
#include "ReportDocument.h"
#include "ReportJson.h"
#include "Sha256.h"
#include "discovery/KXDiscovery.h"
#include "discovery/LibrarySearch.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/Failure.h"
#include "tools/kxquery/QueryCommand.h"
#include "tools/kxquery/RecordCapture.h"
#include "tools/kxquery/StandinServices.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/image/CxxAbi.h"
#include "tools/kxquery/image/ImageFile.h"
#include "tools/kxquery/image/ImportSearch.h"
#include "tools/kxquery/image/PeImports.h"
#include "tools/kxquery/image/ProviderAbi.h"
#include "tools/kxquery/image/ProviderVersion.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/KeyCatalog.h"

#include <windows.h>

#include <array>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>

namespace kxquery {
namespace {

struct KindName {
    ImageKind kind;
    const char* name;
};
constexpr std::array<KindName, 3> kImageKinds{{
    {ImageKind::NotPe, "not a Windows image"},
    {ImageKind::Pe32, "a 32-bit Windows image"},
    {ImageKind::Pe32Plus, "a 64-bit Windows image"},
}};

struct PathKindName {
    kx::LibraryPathKind kind;
    const char* name;
};
constexpr std::array<PathKindName, 4> kPathKinds{{
    {kx::LibraryPathKind::FileName, "file name: the system's safe search order finds it"},
    {kx::LibraryPathKind::FullPath, "full path"},
    {kx::LibraryPathKind::Relative, "relative: never resolved against the current folder"},
    {kx::LibraryPathKind::FromDriveRoot, "from the root of the current folder's drive"},
}};

// The variables the stand-in discovery library takes in place of a real machine.
constexpr std::array<const char*, 2> kStandinVariables{KXFWSCAN_RECORD_VARIABLE,
                                                       KXFWSCAN_RESULT_VARIABLE};

constexpr char kNoValue[] = "the provider gave no value";
constexpr char kNoSetting[] = "the host services have no Directories/BinPath setting, so the "
                              "provider finds no discovery library";

DllFacts dllFacts(const std::string& path) {
    DllFacts facts;
    facts.path = path;
    const DWORD attributes = GetFileAttributesW(kxtools::wideText(path).c_str());
    facts.present =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!facts.present) {
        return facts;
    }
    const std::vector<unsigned char> bytes = readImageFile(path);
    if (bytes.empty()) {
        return facts; // unreadable, or larger than any DLL of this system
    }
    const ImageKind kind = imageKind(bytes);
    for (const KindName& entry : kImageKinds) {
        if (entry.kind == kind) {
            facts.kind = entry.name;
        }
    }
    facts.versionResource = kind == ImageKind::NotPe ? std::string() : fileVersionLine(path);
    facts.sha256 = sha256Hex(bytes);
    facts.signature = hasCertificateTable(bytes);
    facts.imports = importedLibraries(bytes);
    return facts;
}

// The full path of the module that holds address, as the loader holds it.
std::string modulePathOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module)) {
        return std::string();
    }
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return kxtools::utf8Text(path);
}

std::vector<std::pair<std::string, std::string>> standinVariables() {
    std::vector<std::pair<std::string, std::string>> set;
    for (const char* name : kStandinVariables) {
        std::wstring value(32768, L'\0');
        SetLastError(0);
        const DWORD length = GetEnvironmentVariableW(kxtools::wideText(name).c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
            value.resize(length < value.size() ? length : 0);
            set.emplace_back(name, kxtools::utf8Text(value));
        }
    }
    return set;
}

ProviderPart providerPart(const std::string& path) {
    ProviderPart part;
    part.file = dllFacts(path);
    if (part.file.imports) {
        const AbiEvidence evidence = abiOfImports(*part.file.imports);
        part.abi = evidence.abi != nullptr ? std::string(evidence.abi->name) : std::string();
    }
    part.abiRefusal = part.file.present ? providerAbiRefusal(path) : std::string();
    return part;
}

void discover(const std::string& binPath, ReportDocument& report) {
    DiscoveryPart& part = report.discovery;
    const DiscoveryCall call = callDiscovery(binPath);
    const kx::LibraryPathKind pathKind = kx::libraryPathKind(call.library);
    for (const PathKindName& entry : kPathKinds) {
        if (entry.kind == pathKind) {
            part.binPathKind = entry.name;
        }
    }
    part.binPathWarning = binPathWarning(binPath, kx::kDiscoveryLibraryName).value_or("");
    part.called = true;
    part.loadError = call.loadError;
    part.loadErrorMessage =
        call.loadError != 0 ? systemMessage(call.loadError, call.library) : std::string();
    part.loadedPath = call.loadedPath;
    part.exportsEntry = call.exportsEntry;
    part.problem = discoveryProblem(call).value_or("");
    part.library = dllFacts(call.library);
    if (pathKind == kx::LibraryPathKind::FullPath) {
        part.importFolders = discoveryImportFolders(call.library);
        if (part.library.present) {
            part.missingImports = missingImportsOf(call.library);
        }
    }
    if (call.result) {
        report.record = RecordPart{static_cast<std::uint32_t>(*call.result), call.record};
    }
    report.timing = DiscoveryTiming{
        call.loadMicroseconds,
        call.loadError == 0 && call.exportsEntry ? std::optional(call.callMicroseconds)
                                                 : std::nullopt,
        call.loadError == 0 ? std::optional(call.unloadMicroseconds) : std::nullopt};
}

// Every key asked in turn, as kxquery --all asks them, each with its log lines and time.
// noValue is why a key has no value when the discovery chain shows no failure.
void askEach(kx::GetValueFn getValue, const hostservices::ControlTable& host,
             const std::string& noValue, AnswersPart& answers) {
    std::vector<QueryLog> logs;
    for (KeyAnswer& answer : answers.keys) {
        std::vector<std::string> given;
        const StepClock::time_point start = StepClock::now();
        const bool answered = getValue(answer.key, given) && !given.empty();
        answer.microseconds = microsecondsSince(start);
        answer.value = answered ? std::optional<std::string>(given.back()) : std::nullopt;
        answer.failure = noValue;
        answer.logLines = host.takeLogLines();
        logs.push_back({answered, answer.logLines});
    }
    const std::optional<DiscoveryFailure> failure = discoveryFailure(logs);
    if (failure) {
        answers.diagnosis = failure->meaning + "; check " + failure->check;
        for (KeyAnswer& answer : answers.keys) {
            answer.failure = failure->meaning;
        }
    }
}

void ask(const ReportRequest& request, ReportDocument& report) {
    AnswersPart& answers = report.answers;
    for (const std::string& key : allKeys()) {
        answers.keys.push_back(
            {key, std::nullopt, "not asked: the query failed as a whole", {}, 0});
    }
    // Loaded until the failure is taken down: what the services throw lives in their code.
    std::optional<StandinServices> services;
    std::unique_ptr<kx::DynamicLibrary> provider;
    try {
        const hostservices::ControlTable& host = services.emplace().controls();
        if (request.binPath) {
            host.setSetting(kx::kBinPathSetting, kxtools::ansiText(*request.binPath));
        } else {
            host.clearSetting(kx::kBinPathSetting);
        }
        const kx::GetValueFn getValue = loadProvider(request.provider, provider);
        report.provider.loadedPath = modulePathOf(reinterpret_cast<const void*>(getValue));
        host.setLogEcho(false);
        askEach(getValue, host, request.binPath ? std::string(kNoValue) : std::string(kNoSetting),
                answers);
    } catch (const Failure& failure) {
        answers.failure = messageLines(failure);
    } catch (const std::exception& error) {
        answers.failure = {std::string("the query failed: ") + error.what()};
    }
}

ReportDocument gather(const ReportRequest& request) {
    ReportDocument report;
    report.version = kx::kProductVersion;
    report.abi = kx::kBuildAbi;
    report.compiler = kx::kBuildCompiler;
    report.provider = providerPart(request.provider);
    report.machine = machineFacts();
    report.variables = standinVariables();
    report.discovery.binPath = request.binPath;
    if (request.binPath) {
        discover(*request.binPath, report);
    }
    ask(request, report);
    return report;
}

} // namespace

int runReport(const ReportRequest& request) {
    checkTarget(request.file);
    std::ostringstream json;
    writeReportJson(gather(request), json);
    const std::string text = json.str();
    writeAtomically(request.file, text.data(), text.size(), "the report");
    std::cerr << "kxquery: wrote the report, " << text.size() << " bytes, to " << request.file
              << '\n';
    return kSucceeded;
}

} // namespace kxquery
