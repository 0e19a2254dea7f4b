#pragma once

// The four text forms in which values are handed to the host. None depends on the process's
// global locale: a host that installs a locale with digit grouping still gets 4294967295.

#include "RecordBytes.h"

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
