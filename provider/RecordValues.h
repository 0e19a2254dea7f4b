#pragma once

// From a filled record and a key to the one value text: the fixed keys first, then the
// component entries.

#include "provider/interface/KxSystemInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace kx {

std::optional<std::string> lookupRecordValue(std::string_view key, const KxSystemInfo& record);

} // namespace kx
