#pragma once

// What the keys make of one component entry, and the one word for it that --explain --json
// and --compare --json print and kxquery.schema.json lists.

#include <array>
#include <cstddef>
#include <string_view>

namespace kxquery {

enum class EntryStatus { Selected, Shadowed, Misspelled, Empty, Unknown };

struct EntryStatusName {
    EntryStatus status;
    std::string_view name;
};

// In the order of EntryStatus.
inline constexpr std::array<EntryStatusName, 5> kEntryStatusNames{{
    {EntryStatus::Selected, "selected"},
    {EntryStatus::Shadowed, "shadowed"},
    {EntryStatus::Misspelled, "misspelled"},
    {EntryStatus::Empty, "empty"},
    {EntryStatus::Unknown, "unknown"},
}};

constexpr bool followsTheEnumeration() {
    for (std::size_t index = 0; index < kEntryStatusNames.size(); ++index) {
        if (kEntryStatusNames[index].status != static_cast<EntryStatus>(index)) {
            return false;
        }
    }
    return true;
}
static_assert(followsTheEnumeration(), "one name per status, in its order");

constexpr std::string_view statusName(EntryStatus status) {
    return kEntryStatusNames[static_cast<std::size_t>(status)].name;
}

} // namespace kxquery
