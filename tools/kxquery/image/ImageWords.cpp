#include "ImageWords.h"

#include <array>
#include <cctype>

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

std::string_view baseName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool isDigit(char character) {
    return std::isdigit(static_cast<unsigned char>(character)) != 0;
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

std::string withInserts(std::string_view message, std::string_view insert) {
    std::string text;
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = at + 1;
        if (message[at] != '%' || end == message.size() || !isDigit(message[end])) {
            text += message[at++];
            continue;
        }
        while (end < message.size() && isDigit(message[end])) {
            ++end;
        }
        // A printf format may follow the number, between exclamation marks: "%1!s!".
        const std::size_t closing = message.find('!', end + 1);
        if (end < message.size() && message[end] == '!' && closing != std::string_view::npos) {
            end = closing + 1;
        }
        text += insert;
        at = end;
    }
    return text;
}

} // namespace kxquery
