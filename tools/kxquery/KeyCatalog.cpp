#include "KeyCatalog.h"

#include "ComponentLookup.h"
#include "FixedKeys.h"

namespace kxquery {

static_assert(kComponentKeyPrefix.size() == kx::kComponentCodePosition,
              "the prefix fills exactly the characters before the component code");

std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    for (const kx::FixedKey& fixed : kx::kFixedKeys) {
        keys.emplace_back(fixed.keyText);
    }
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        for (const kx::ComponentField& field : kx::kComponentFields) {
            // The code text's closing dot is also the field text's first character.
            std::string key(kComponentKeyPrefix);
            key += code.keyText.substr(0, code.keyText.size() - 1);
            key += field.keyText;
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

} // namespace kxquery
