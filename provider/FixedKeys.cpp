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

std::optional<std::string> lookupFixedValue(std::string_view key, const KxSystemInfo& record) {
    for (const FixedKey& row : kFixedKeys) {
        if (row.key == key) {
            return formatField(recordBytes(record), row.field, row.form);
        }
    }
    return std::nullopt;
}

} // namespace kx
