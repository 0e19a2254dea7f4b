/*
 * Searches the constant key table in order; returned rows outlive every caller.
 */
#include "FixedKeys.h"

namespace kx {

const FixedKey* findFixedKey(std::string_view key) {
    for (const FixedKey& row : kFixedKeys) {
        if (row.keyText == key) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace kx
