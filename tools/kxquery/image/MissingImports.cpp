#include "MissingImports.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kxquery {
namespace {

// Names the loader maps through the system's API set schema, never to a file of that name.
constexpr std::array<std::string_view, 2> kApiSetPrefixes{{"api-ms-", "ext-ms-"}};

struct PlaceWords {
    ImportPlace place;
    std::string_view words;
};

constexpr std::array<PlaceWords, 2> kMissingWords{{
    {ImportPlace::OutsideSafeSearch,
     "which lies only in the current folder or on PATH: the provider and kxquery load a "
     "library's imports from its own folder, the program's folder and the system folder, never "
     "from the current folder or PATH"},
    {ImportPlace::Nowhere, "which is neither beside it nor on the DLL search path"},
}};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // std::equal reads as much of text as prefix is long, so the size check must come first.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool isApiSetName(std::string_view import) {
    return std::any_of(
        kApiSetPrefixes.begin(), kApiSetPrefixes.end(),
        [import](std::string_view prefix) { return startsWithIgnoringCase(import, prefix); });
}

std::vector<std::string>
missingImportLines(std::string_view module, const std::optional<std::vector<std::string>>& imports,
                   const std::function<ImportPlace(const std::string&)>& placeOf) {
    std::vector<std::string> lines;
    // An empty result therefore means either that nothing is missing or that there is no verdict.
    if (!imports) {
        return lines;
    }
    for (const std::string& import : *imports) {
        // This comes before placeOf because an API set name need not exist as a file, and a search
        // for one could report it missing.
        if (isApiSetName(import)) {
            continue;
        }
        const ImportPlace place = placeOf(import);
        const auto words =
            std::find_if(kMissingWords.begin(), kMissingWords.end(),
                         [place](const PlaceWords& entry) { return entry.place == place; });
        if (words != kMissingWords.end()) {
            lines.push_back(std::string(module) + " imports " + import + ", " +
                            std::string(words->words));
        }
    }
    return lines;
}

} // namespace kxquery
