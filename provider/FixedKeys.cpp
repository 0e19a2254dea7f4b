#include "FixedKeys.h"

namespace kx {
namespace {

constexpr bool allFixedKeysFit() {
    for (const FixedKey& row : kFixedKeys) {
        if (!fitsTextForm(row.field, row.form) ||
            row.field.offset + row.field.width > sizeof(KxSystemInfo)) {
            return false;
        }
    }
    return true;
}
static_assert(allFixedKeysFit(), "every fixed key names a field that fits its text form");

} // namespace

const FixedKey* findFixedKey(std::string_view key) {
    for (const FixedKey& row : kFixedKeys) {
        if (row.key == key) {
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
