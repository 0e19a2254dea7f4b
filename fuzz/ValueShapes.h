#pragma once

// What every value text must look like in each text form, checked independently of the code
// that writes them.

#include "provider/TextForms.h"

#include <string_view>

namespace kxfuzz {

bool isDecimal(std::string_view text);
bool isVersion(std::string_view text);
bool isIdentifier(std::string_view text);
bool isManufacturerText(std::string_view text);

bool hasShape(std::string_view text, kx::TextForm form);

} // namespace kxfuzz
