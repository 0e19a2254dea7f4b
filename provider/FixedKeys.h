#pragma once

// The twelve fixed value keys: each names one field of the record and its text form.

#include "KeyedField.h"

#include <array>
#include <string_view>

namespace kx {

using FixedKey = KeyedField;

// In the order in which keys are compared; the first exact, case-sensitive match answers.
inline constexpr std::array<FixedKey, 12> kFixedKeys{{
    {"KX_System.Capabilities", KX_FIELD(KxSystemInfo, capabilities), TextForm::Decimal},
    {"KX_System.ChipsetVersion", KX_FIELD(KxSystemInfo, chipsetVersion), TextForm::Decimal},
    {"KX_System.EnabledCapabilities", KX_FIELD(KxSystemInfo, enabledCapabilities),
     TextForm::Decimal},
    {"KX_System.FWSize", KX_FIELD(KxSystemInfo, firmwareSize), TextForm::Decimal},
    {"KX_System.FWVersion", KX_FIELD(KxSystemInfo, firmwareVersion), TextForm::Version},
    {"KX_System.CriticalHotfixDescriptor", KX_FIELD(KxSystemInfo, criticalHotfixDescriptor),
     TextForm::Decimal},
    {"KX_System.KXBxVersion", KX_FIELD(KxSystemInfo, kxbxVersion), TextForm::Version},
    {"KX_System.OEMId", KX_FIELD(KxSystemInfo, oemId), TextForm::Identifier},
    {"KX_System.KXBxFwuConfig", KX_FIELD(KxSystemInfo, kxbxFwuConfig), TextForm::Decimal},
    {"KX_System.SystemManufacturer", KX_FIELD(KxSystemInfo, systemManufacturer), TextForm::Text},
    {"KX_System.GlobalChipId", KX_FIELD(KxSystemInfo, globalChipId), TextForm::Decimal},
    {"KX_System.PlatformAttributes", KX_FIELD(KxSystemInfo, platformAttributes), TextForm::Decimal},
}};
static_assert(allFieldsFit(kFixedKeys, sizeof(KxSystemInfo)), "fixed keys fit the record");

// The row of the fixed key that key is, or null.
const FixedKey* findFixedKey(std::string_view key);

} // namespace kx
