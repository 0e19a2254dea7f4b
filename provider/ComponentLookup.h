#pragma once

// Keys that name one field of one component entry: eighteen characters of any kind, a code
// text such as ".LOCL.", then a field name that shares the code text's closing dot, as in
// "KX_System.Firmware.LOCL.ExpectedUpvVer".

#include "KeyedField.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Where the code text and the field text must first occur in a component key.
constexpr std::size_t kComponentCodePosition = 18;
constexpr std::size_t kComponentFieldPosition = 23;

struct ComponentCode {
    std::string_view keyText;
    std::uint32_t storedCode; // the entry's four code bytes as a little-endian value
};

// ".WCOD." selects the entries stored as "WCO$": that is how the firmware names them.
inline constexpr std::array<ComponentCode, 3> kComponentCodes{{
    {".MDMV.", 0x564D444Du}, // "MDMV"
    {".WCOD.", 0x244F4357u}, // "WCO$"
    {".LOCL.", 0x4C434F4Cu}, // "LOCL"
}};

using ComponentField = KeyedField;

inline constexpr std::array<ComponentField, 6> kComponentFields{{
    {".Flags", KX_FIELD(KxComponentEntry, flags), TextForm::Decimal},
    {".FwVer", KX_FIELD(KxComponentEntry, firmwareVersion), TextForm::Version},
    {".CurrentInstId", KX_FIELD(KxComponentEntry, currentInstId), TextForm::Decimal},
    {".CurrentUpvVer", KX_FIELD(KxComponentEntry, currentUpvVersion), TextForm::Decimal},
    {".ExpectedInstId", KX_FIELD(KxComponentEntry, expectedInstId), TextForm::Decimal},
    {".ExpectedUpvVer", KX_FIELD(KxComponentEntry, expectedUpvVersion), TextForm::Decimal},
}};
static_assert(allFieldsFit(kComponentFields, sizeof(KxComponentEntry)),
              "component fields fit the entry");

// The text of the component field that key names; the empty text for a known entry with an
// unknown field; nothing when key names no known code or the record has no such entry.
std::optional<std::string> lookupComponentValue(std::string_view key, const KxSystemInfo& record);

} // namespace kx
