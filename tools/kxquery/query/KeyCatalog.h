#pragma once

// Every key the provider answers, in the order kxquery --all asks for them.

#include "provider/ComponentLookup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// The provider ignores the first eighteen characters of a component key; kxquery fills them
// with this text.
inline constexpr std::string_view kComponentKeyPrefix = "KX_System.Firmware";

// The key that asks for one field of the entry with one code, e.g.
// "KX_System.Firmware.LOCL.FwVer".
std::string componentKey(const kx::ComponentCode& code, const kx::ComponentField& field);

// A code's four letters as a key writes them ("WCOD") and as an entry stores them ("WCO$").
std::string keySpelling(const kx::ComponentCode& code);
std::string storedSpelling(std::uint32_t storedCode);

// The fixed keys, then each component's fields.
std::vector<std::string> allKeys();

// The known key that an unknown one was probably meant to be: the same but for case, or one
// or two characters changed, added or removed. None for a known key or one too far from all.
std::optional<std::string> closestKey(std::string_view key);

} // namespace kxquery
