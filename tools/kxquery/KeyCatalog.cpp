/*
 * Composes component keys from the provider's tables and spells component codes as text, both for
 * the key list and for the help.
 */
#include "KeyCatalog.h"

#include "ComponentLookup.h"
#include "FixedKeys.h"

namespace kxquery {

static_assert(kComponentKeyPrefix.size() == kx::kComponentCodePosition,
              "the prefix fills exactly the characters before the component code");

std::string componentKey(const kx::ComponentCode& code, const kx::ComponentField& field) {
    // The code text's closing dot is also the field text's first character.
    std::string key(kComponentKeyPrefix);
    // Without its closing dot ".MDMV." gives ".MDMV", and the field text brings the dot back.
    key += code.keyText.substr(0, code.keyText.size() - 1);
    key += field.keyText;
    return key;
}

// Drops the dot at both ends: ".MDMV." becomes "MDMV".
std::string keySpelling(const kx::ComponentCode& code) {
    return std::string(code.keyText.substr(1, code.keyText.size() - 2));
}

std::string storedSpelling(std::uint32_t storedCode) {
    std::string text;
    for (std::size_t index = 0; index < sizeof storedCode; ++index) {
        // Lowest byte first, whatever the machine's byte order: 0x44434241 gives "ABCD".
        text.push_back(static_cast<char>((storedCode >> (8 * index)) & 0xFFu));
    }
    return text;
}

std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    for (const kx::FixedKey& fixed : kx::kFixedKeys) {
        keys.emplace_back(fixed.keyText);
    }
    // All fields of one code come before the next code.
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        for (const kx::ComponentField& field : kx::kComponentFields) {
            keys.push_back(componentKey(code, field));
        }
    }
    return keys;
}

} // namespace kxquery
