/*
 * Joins the status names into a phrase, each wrapped in quote: three names a, b, c give "a, b or
 * c", one name no separator.
 */
#include "EntryStatus.h"

namespace kxquery {

std::string statusWordList(std::string_view quote) {
    std::string text;
    for (std::size_t index = 0; index < kEntryStatusNames.size(); ++index) {
        const bool last = index + 1 == kEntryStatusNames.size();
        text += index == 0 ? "" : last ? " or " : ", ";
        text +=
            std::string(quote) + std::string(kEntryStatusNames[index].name) + std::string(quote);
    }
    return text;
}

} // namespace kxquery
