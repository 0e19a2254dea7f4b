#include "LoadRefusal.h"

#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/image/BadFormat.h"
#include "tools/kxquery/image/ImportSearch.h"

namespace kxquery {

LoadRefusal loadRefusal(const std::string& path, DWORD error,
                        const std::optional<std::string>& advice) {
    const std::optional<std::string> verdict = badFormatAfterLoad(error, path);
    const std::optional<std::string> next = verdict ? verdict : advice;
    return {systemMessage(error, path),
            (next ? "; " + *next : std::string()) + missingImportsAfterLoad(error, path)};
}

std::string refusedLoadSentence(std::string_view lead, const std::string& path, DWORD error,
                                const std::optional<std::string>& advice) {
    const LoadRefusal refusal = loadRefusal(path, error, advice);
    return std::string(lead) + ": " + refusal.reason + refusal.remedy;
}

} // namespace kxquery
