#include "ImageWords.h"

#include <array>

namespace kxquery {
namespace {

struct KindWords {
    ImageKind kind;
    std::string_view what;
    std::string_view adviceBeforeName;
    std::string_view adviceAfterName;
};

constexpr std::array<KindWords, 4> kKindWords{{
    {ImageKind::Pe32Plus, "a 64-bit DLL",
     "a 32-bit program loads only 32-bit DLLs: use the 32-bit build of ", ""},
    {ImageKind::NotPe, "not a Windows DLL", "the file holds no Windows image: put the real ",
     " in its place"},
    {ImageKind::Pe32, "a 32-bit DLL the loader refused",
     "its headers are sound but the rest is damaged or cut short: copy ",
     " again from its package"},
    {ImageKind::Program, "a Windows program, not a DLL", "give the path of ", " itself"},
}};

// The result is a view into path, so it must not outlive path's text. A path that ends in a
// separator gives an empty name.
std::string_view baseName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace

ImageWords imageWords(ImageKind kind, std::string_view fileName) {
    for (const KindWords& words : kKindWords) {
        if (words.kind == kind) {
            return {std::string(words.what), std::string(words.adviceBeforeName) +
                                                 std::string(fileName) +
                                                 std::string(words.adviceAfterName)};
        }
    }
    return {};
}

std::string badFormatSentence(std::string_view path, ImageKind kind) {
    const ImageWords words = imageWords(kind, baseName(path));
    return std::string(path) + " is " + words.what + "; " + words.advice;
}

} // namespace kxquery
