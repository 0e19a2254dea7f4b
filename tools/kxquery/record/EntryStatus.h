#pragma once

// What the keys make of one component entry, and the one word for it that --explain --json
// and --compare --json print and kxquery.schema.json lists.

#include <cstddef>
#include <iterator>
#include <string_view>

namespace kxquery {

enum class EntryStatus { Selected, Shadowed, Misspelled, Empty, Unknown };

// Indexed by EntryStatus.
inline constexpr std::string_view kEntryStatusNames[] = {"selected", "shadowed", "misspelled",
                                                         "empty", "unknown"};
static_assert(std::size(kEntryStatusNames) == static_cast<std::size_t>(EntryStatus::Unknown) + 1,
              "one name per status");

constexpr std::string_view statusName(EntryStatus status) {
    return kEntryStatusNames[static_cast<std::size_t>(status)];
}

} // namespace kxquery
