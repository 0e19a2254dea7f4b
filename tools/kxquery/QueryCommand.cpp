#include "QueryCommand.h"

#include "Failure.h"
#include "LoadRefusal.h"
#include "RecordReplay.h"
#include "StandinServices.h"
#include "discovery/DynamicLibrary.h"
#include "discovery/KXDiscovery.h"
#include "provider/interface/KXProvider.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/image/ProviderAbi.h"
#include "tools/kxquery/query/DiscoveryDiagnosis.h"
#include "tools/kxquery/query/ValueReport.h"

#include <windows.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kxquery {
namespace {

std::vector<Answer> askEach(kx::GetValueFn getValue, const std::vector<std::string>& keys,
                            const hostservices::ControlTable& host, std::vector<QueryLog>& logs) {
    std::vector<Answer> answers;
    for (const std::string& key : keys) {
        std::vector<std::string> given;
        const bool answered = getValue(key, given) && !given.empty();
        answers.push_back(
            {key, answered ? std::optional<std::string>(given.back()) : std::nullopt});
        logs.push_back({answered, host.takeLogLines()});
    }
    return answers;
}

// When the discovery chain breaks, the same line for every key says nothing
// more than one does: it goes out once, with what it means.
void reportDiscovery(const std::vector<QueryLog>& logs, const std::string& binPath,
                     std::optional<std::string>& logLine) {
    const std::optional<DiscoveryFailure> failure = discoveryFailure(logs);
    if (failure) {
        std::cerr << failure->logLine << '\n';
        logLine = failure->logLine;
        const std::string library = binPath + kx::kDiscoveryLibraryName;
        const std::string check = "check " + failure->check;
        if (!failure->loadError) {
            throw Failure("every key failed the same way: " + failure->meaning + "; " + check);
        }
        const LoadRefusal refusal = loadRefusal(library, *failure->loadError, check);
        throw Failure("every key failed the same way: " + failure->meaning + " (" + refusal.reason +
                      ")" + refusal.remedy);
    }
    for (const QueryLog& log : logs) {
        for (const std::string& line : log.logLines) {
            std::cerr << line << '\n';
        }
    }
}

// The queries themselves: services receives the stand-in host services, logLine the provider's
// line when the discovery chain broke.
int askProvider(const QueryRequest& request, std::optional<StandinServices>& services,
                std::optional<std::string>& logLine) {
    const std::unique_ptr<ReplayedRecord> replayed = replayRecord(request.record);
    const hostservices::ControlTable& host = services.emplace().controls();
    if (request.binPath) {
        host.setSetting(kx::kBinPathSetting, kxtools::ansiText(*request.binPath));
    } else {
        host.clearSetting(kx::kBinPathSetting);
    }

    std::unique_ptr<kx::DynamicLibrary> provider;
    const kx::GetValueFn getValue = loadProvider(request.provider, provider);

    host.setLogEcho(false);
    std::vector<QueryLog> logs;
    const std::vector<Answer> answers = askEach(getValue, request.keys, host, logs);
    reportDiscovery(logs, request.binPath.value_or(std::string()), logLine);

    if (request.json) {
        writeJson(answers, std::cout, std::cerr);
    } else {
        writePlain(answers, request.escapeValues, std::cout, std::cerr);
    }
    return allAnswered(answers) ? kSucceeded : kSomeUnanswered;
}

// With --json, standard output holds one document whatever happens once the query is under way.
Failure failed(const QueryRequest& request, const Failure& failure,
               const std::optional<std::string>& logLine) {
    if (request.json) {
        writeFailureJson(request.keys, {messageLines(failure), logLine}, std::cout);
    }
    return failure;
}

} // namespace

kx::GetValueFn loadProvider(const std::string& path, std::unique_ptr<kx::DynamicLibrary>& module) {
    requireLoadableProvider(path);
    DWORD error = ERROR_SUCCESS;
    module = kx::DynamicLibrary::load(kxtools::wideText(path), error);
    if (!module) {
        throw Failure(
            refusedLoadSentence("cannot load the provider " + path, path, error, std::nullopt));
    }
    const auto getValue = module->getFunction<kx::GetValueFn>(kx::kGetValueExportName);
    if (getValue == nullptr) {
        throw Failure(path + " exports no " + kx::kGetValueExportName + ": it is no KX provider");
    }
    return getValue;
}

int runQueries(const QueryRequest& request) {
    if (request.keys.empty()) {
        throw Failure("no keys given: name keys or use --all (see --help)");
    }
    if (request.binPath) {
        requireStandinForReplay(*request.binPath, request.record);
    }
    // Loaded until the failure is reported: what the services throw lives in their code.
    std::optional<StandinServices> services;
    std::optional<std::string> logLine;
    try {
        return askProvider(request, services, logLine);
    } catch (const Failure& failure) {
        throw failed(request, failure, logLine);
    } catch (const std::exception& error) {
        throw failed(request, Failure(std::string("the query failed: ") + error.what()), logLine);
    }
}

} // namespace kxquery
