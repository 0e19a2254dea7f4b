#include "RecordValues.h"

#include "ComponentLookup.h"
#include "FixedKeys.h"

namespace kx {

std::optional<std::string> lookupRecordValue(std::string_view key, const KxSystemInfo& record) {
    // The text is built straight into the result: no intermediate value to move.
    if (const FixedKey* row = findFixedKey(key)) {
        return formatField(recordBytes(record), row->field, row->form);
    }
    return lookupComponentValue(key, record);
}

} // namespace kx
