/*
 * Resolves a component key in three steps. The code text in the key gives a stored code, the first
 * record entry holding that code gives the base address, and the field text gives the offset and
 * form to print.
 */
#include "ComponentLookup.h"

namespace kx {
namespace {

// A text stands at a position when its first occurrence anywhere in the key begins there;
// a later occurrence does not count.
bool standsAt(std::string_view key, std::string_view text, std::size_t position) {
    return key.find(text) == position;
}

const ComponentCode* findCode(std::string_view key) {
    for (const ComponentCode& code : kComponentCodes) {
        if (standsAt(key, code.keyText, kComponentCodePosition)) {
            return &code;
        }
    }
    return nullptr;
}

const unsigned char* findEntry(const KxSystemInfo& record, std::uint32_t storedCode) {
    // Entries are tried in record order, so a later entry with the same code is never reached.
    for (const KxComponentEntry& entry : record.components) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
        if (readLe32(bytes + offsetof(KxComponentEntry, code)) == storedCode) {
            return bytes;
        }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> lookupComponentValue(std::string_view key, const KxSystemInfo& record) {
    const ComponentCode* code = findCode(key);
    if (code == nullptr) {
        return std::nullopt;
    }
    const unsigned char* entry = findEntry(record, code->storedCode);
    if (entry == nullptr) {
        return std::nullopt;
    }
    for (const ComponentField& field : kComponentFields) {
        // The code text fills positions 18 to 23, so its closing dot is also the field text's
        // first character.
        if (standsAt(key, field.keyText, kComponentFieldPosition)) {
            return formatField(entry, field.field, field.form);
        }
    }
    return std::string();
}

} // namespace kx
