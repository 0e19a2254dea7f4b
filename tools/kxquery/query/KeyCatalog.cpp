#include "KeyCatalog.h"

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace kxquery {

namespace {

constexpr std::size_t kFurthestSuggestion = 2;

char lowerCase(char character) {
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // signed char gives for bytes above 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
}

// Edits (change, insert, delete) from one text to the other, letters compared without case.
std::size_t editDistance(std::string_view from, std::string_view to) {
    // Two rows of the distance table suffice, as a cell depends only on its own row and the one
    // above. The first row counts insertions from an empty text: 0, 1, 2 and so on.
    std::vector<std::size_t> previous(to.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t row = 1; row <= from.size(); ++row) {
        current[0] = row;
        for (std::size_t column = 1; column <= to.size(); ++column) {
            const bool same = lowerCase(from[row - 1]) == lowerCase(to[column - 1]);
            current[column] = std::min({previous[column] + 1, current[column - 1] + 1,
                                        previous[column - 1] + (same ? 0 : 1)});
        }
        // After the swap the finished row is in previous, which is why the result is read from
        // there, even when from is empty and the loop never runs.
        previous.swap(current);
    }
    return previous[to.size()];
}

} // namespace

static_assert(kComponentKeyPrefix.size() == kx::kComponentCodePosition,
              "the prefix fills exactly the characters before the component code");

std::string componentKey(const kx::ComponentCode& code, const kx::ComponentField& field) {
    // The code text's closing dot is also the field text's first character.
    std::string key(kComponentKeyPrefix);
    key += code.keyText.substr(0, code.keyText.size() - 1);
    key += field.keyText;
    return key;
}

std::string keySpelling(const kx::ComponentCode& code) {
    return std::string(code.keyText.substr(1, code.keyText.size() - 2));
}

std::string storedSpelling(std::uint32_t storedCode) {
    std::string text;
    // Takes the lowest byte first, so 0x44434241 reads "ABCD".
    for (std::size_t index = 0; index < sizeof storedCode; ++index) {
        text.push_back(static_cast<char>((storedCode >> (8 * index)) & 0xFFu));
    }
    return text;
}

std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    keys.reserve(std::size(kx::kFixedKeys) +
                 std::size(kx::kComponentCodes) * std::size(kx::kComponentFields));
    for (const kx::FixedKey& fixed : kx::kFixedKeys) {
        keys.emplace_back(fixed.keyText);
    }
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        for (const kx::ComponentField& field : kx::kComponentFields) {
            keys.push_back(componentKey(code, field));
        }
    }
    return keys;
}

std::optional<std::string> closestKey(std::string_view key) {
    const std::vector<std::string> keys = allKeys();
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
        return std::nullopt;
    }
    std::optional<std::string> closest;
    // A difference of case alone counts as nothing, so it beats any real edit.
    std::size_t closestDistance = kFurthestSuggestion + 1;
    for (const std::string& known : keys) {
        const std::size_t distance = editDistance(key, known);
        // Strictly less keeps the earlier key on a tie, so the order of allKeys decides. Starting
        // at 3 admits distances up to 2 and leaves the result empty beyond that.
        if (distance < closestDistance) {
            closest = known;
            closestDistance = distance;
        }
    }
    return closest;
}

} // namespace kxquery
