// Feeds arbitrary records and keys through the whole record-to-text path and checks the shape
// of every answer. Input: the first 448 bytes are the record (zero-padded when shorter), the
// rest is the key.

#include "ValueShapes.h"
#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "provider/RecordValues.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The forms a non-fixed key's answer may take: a component field's, or the empty text.
bool isComponentAnswer(const std::string& text) {
    return text.empty() || std::any_of(kx::kComponentFields.begin(), kx::kComponentFields.end(),
                                       [&text](const kx::ComponentField& field) {
                                           return kxfuzz::hasShape(text, field.form);
                                       });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kx::KxSystemInfo record{};
    const std::size_t recordBytes = std::min(size, sizeof record);
    std::memcpy(&record, data, recordBytes);
    const std::string key(reinterpret_cast<const char*>(data) + recordBytes, size - recordBytes);

    const std::optional<std::string> value = kx::lookupRecordValue(key, record);
    const auto fixed = std::find_if(kx::kFixedKeys.begin(), kx::kFixedKeys.end(),
                                    [&key](const kx::FixedKey& row) { return row.keyText == key; });
    if (fixed != kx::kFixedKeys.end()) {
        require(value.has_value());
        require(kxfuzz::hasShape(*value, fixed->form));
    } else if (value) {
        require(key.size() >= kx::kComponentFieldPosition);
        require(isComponentAnswer(*value));
    }
    return 0;
}
