/*
 * Passes the file's bytes through imageKind to badFormatSentence, but only for
 * ERROR_BAD_EXE_FORMAT; other errors cost no read.
 */
#include "BadFormat.h"

#include "ImageFile.h"
#include "ImageWords.h"
#include "PeImports.h"

#include <windows.h>

namespace kxquery {

std::optional<std::string> badFormatAfterLoad(unsigned long loadError, const std::string& path) {
    if (loadError != ERROR_BAD_EXE_FORMAT) {
        return std::nullopt;
    }
    return badFormatSentence(path, imageKind(readImageFile(path)));
}

} // namespace kxquery
