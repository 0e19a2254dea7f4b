#pragma once

// The row type of both key tables (FixedKeys.h, ComponentLookup.h), and the compile-time check
// that a table's rows fit their forms and the record.

#include "TextForms.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kx {

// A row of a key table: the key text, the field it names and the form the field is shown in.
struct KeyedField {
    std::string_view keyText;
    FieldSpan field;
    TextForm form;
};

// Whether every row names a field that fits its form and lies within a record of recordSize.
template <std::size_t N>
constexpr bool allFieldsFit(const std::array<KeyedField, N>& rows, std::size_t recordSize) {
    for (const KeyedField& row : rows) {
        if (!fitsTextForm(row.field, row.form) || row.field.offset + row.field.width > recordSize) {
            return false;
        }
    }
    return true;
}

} // namespace kx
