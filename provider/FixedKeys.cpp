#include "FixedKeys.h"

namespace kx {

const FixedKey* findFixedKey(std::string_view key) {
    for (const FixedKey& row : kFixedKeys) {
        if (row.keyText == key) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<std::string> lookupFixedValue(std::string_view key, const KxSystemInfo& record) {
    const FixedKey* row = findFixedKey(key);
    if (row == nullptr) {
        return std::nullopt;
    }
    return formatField(recordBytes(record), row->field, row->form);
}

} // namespace kx
