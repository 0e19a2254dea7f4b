#include "RecordValues.h"

#include "ComponentLookup.h"
#include "FixedKeys.h"

namespace kx {

std::optional<std::string> lookupRecordValue(std::string_view key, const KxSystemInfo& record) {
    if (auto fixed = lookupFixedValue(key, record)) {
        return fixed;
    }
    return lookupComponentValue(key, record);
}

} // namespace kx
