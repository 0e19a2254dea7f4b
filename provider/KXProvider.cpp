#include "provider/interface/KXProvider.h"

#include "RecordValues.h"
#include "common/KxPlatform.h"
#include "discovery/SystemInfoFetch.h"
#include "provider/interface/KxSystemInfo.h"

#include <optional>
#include <type_traits>
#include <utility>

// Every query reads fresh data: nothing outlives the call but the value appended. Exceptions
// (an allocation failure, or one from the host's logger) pass to the host; the discovery
// library has been released by then.
extern "C" bool KX_CDECL TN_GetValue(const std::string& key, std::vector<std::string>& values) {
    kx::KxSystemInfo record = kx::makeBlankRecord();
    if (!kx::fetchSystemInfo(record)) {
        return false;
    }
    std::optional<std::string> value = kx::lookupRecordValue(key, record);
    if (!value) {
        return false;
    }
    values.push_back(std::move(*value));
    return true;
}

static_assert(std::is_same_v<decltype(&TN_GetValue), kx::GetValueFn>,
              "the export matches the type hosts call it through");
