#pragma once

// The four text forms in which values are handed to the host. None depends on the process's
// global locale: a host that installs a locale with digit grouping still gets 4294967295.

#include "RecordBytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

enum class TextForm { Decimal, Version, Identifier, Text };

// Whether a field of this width can be shown in this form; the key tables are checked
// against it at compile time.
constexpr bool fitsTextForm(FieldSpan field, TextForm form) {
    switch (form) {
    case TextForm::Decimal:
        return field.width == 2 || field.width == 4;
    case TextForm::Version:
        return field.width == sizeof(VersionQuad);
    case TextForm::Identifier:
        return field.width == sizeof(KxIdentifier);
    case TextForm::Text:
        return field.width > 0;
    }
    return false;
}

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

// Unsigned base 10, no sign, padding or leading zeros.
std::string formatDecimal(std::uint32_t value);

// Four little-endian 16-bit numbers in decimal, joined by '.'.
std::string formatVersion(const unsigned char* quad);

// 36 characters of lowercase hexadecimal: 8-4-4-4-12.
std::string formatIdentifier(const unsigned char* identifier);

// The bytes up to the first NUL, never beyond width; copied as they are.
std::string formatText(const unsigned char* bytes, std::size_t width);

// The field starting at base + field.offset, in the given form. The field must fit the form.
std::string formatField(const unsigned char* base, FieldSpan field, TextForm form);

} // namespace kx
