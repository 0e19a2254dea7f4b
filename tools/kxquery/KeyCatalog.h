#pragma once

// Every key the provider answers, in the order kxquery --all asks for them.

#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// The provider ignores the first eighteen characters of a component key; kxquery fills them
// with this text.
inline constexpr std::string_view kComponentKeyPrefix = "KX_System.Firmware";

// The fixed keys, then each component's fields.
std::vector<std::string> allKeys();

} // namespace kxquery
