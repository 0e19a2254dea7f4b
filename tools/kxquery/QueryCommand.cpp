#include "QueryCommand.h"

#include "DiscoveryDiagnosis.h"
#include "DiscoveryNames.h"
#include "Failure.h"
#include "HostServicesControl.h"
#include "ImportSearch.h"
#include "KXFwScanControl.h"
#include "KXProvider.h"
#include "LoadedModule.h"
#include "ProviderAbi.h"
#include "RecordFile.h"
#include "ScopedThreadErrorMode.h"
#include "ValueReport.h"
#include "WideText.h"
#include "WindowsText.h"

#include <windows.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace kxquery {
namespace {

// No critical-error dialog while loading, for the calling thread only, as the provider does.
// The module takes the loader's error before the mode is put back.
kxtools::LoadedModule loadQuietly(const std::wstring& path) {
    const kx::ScopedThreadErrorMode quiet(SEM_FAILCRITICALERRORS);
    return kxtools::LoadedModule(LoadLibraryW(path.c_str()));
}

// The record file is kxquery's to check, with the same words as --explain --record, before
// the stand-in discovery library replays it.
void replayRecord(const std::string& record) {
    if (record.empty()) {
        return;
    }
    readRecordFile(record);
    SetEnvironmentVariableW(kxtools::wideText(KXFWSCAN_RECORD_VARIABLE).c_str(),
                            kxtools::wideText(record).c_str());
}

std::vector<Answer> askEach(kx::GetValueFn getValue, const std::vector<std::string>& keys,
                            std::vector<QueryLog>& logs) {
    std::vector<Answer> answers;
    for (const std::string& key : keys) {
        std::vector<std::string> given;
        const bool answered = getValue(key, given) && !given.empty();
        answers.push_back(
            {key, answered ? std::optional<std::string>(given.back()) : std::nullopt});
        logs.push_back({answered, hostservices::takeLogLines()});
    }
    return answers;
}

// When the discovery chain breaks, the same line for every key says nothing
// more than one does: it goes out once, with what it means.
void reportDiscovery(const std::vector<QueryLog>& logs, const std::string& binPath) {
    const std::optional<DiscoveryFailure> failure = discoveryFailure(logs);
    if (failure) {
        std::cerr << failure->logLine << '\n';
        const std::string error =
            failure->loadError ? " (" + systemMessage(*failure->loadError) + ")" : std::string();
        const std::string imports =
            failure->loadError
                ? missingImportsAfterLoad(*failure->loadError, binPath + kx::kDiscoveryLibraryName,
                                          ImportSearch::DiscoveryLoad)
                : std::string();
        throw Failure("every key failed the same way: " + failure->meaning + error + "; check " +
                      failure->check + imports);
    }
    for (const QueryLog& log : logs) {
        for (const std::string& line : log.logLines) {
            std::cerr << line << '\n';
        }
    }
}

} // namespace

int runQueries(const QueryRequest& request) {
    if (request.keys.empty()) {
        throw Failure("no keys given: name keys or use --all (see --help)");
    }
    replayRecord(request.record);
    hostservices::setSetting(kx::kBinPathSetting, kxtools::ansiText(request.binPath));

    requireProviderAbi(request.provider);
    const kxtools::LoadedModule provider = loadQuietly(kxtools::wideText(request.provider));
    if (!provider.loaded()) {
        throw Failure("cannot load the provider " + request.provider + ": " +
                      systemMessage(provider.loadError()) +
                      missingImportsAfterLoad(provider.loadError(), request.provider,
                                              ImportSearch::PlainLoad));
    }
    const auto getValue = provider.function<kx::GetValueFn>(kx::kGetValueExportName);
    if (getValue == nullptr) {
        throw Failure(request.provider + " exports no " + kx::kGetValueExportName +
                      ": it is no KX provider");
    }

    hostservices::setLogEcho(false);
    std::vector<QueryLog> logs;
    const std::vector<Answer> answers = askEach(getValue, request.keys, logs);
    reportDiscovery(logs, request.binPath);

    if (request.json) {
        writeJson(answers, std::cout, std::cerr);
    } else {
        writePlain(answers, request.escapeValues, std::cout, std::cerr);
    }
    return allAnswered(answers) ? kSucceeded : kSomeUnanswered;
}

} // namespace kxquery
