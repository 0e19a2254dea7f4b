/*
 * Converts path and mode to UTF-16, since _wfopen takes both as wide strings.
 */
#include "OwnedFile.h"

#include "WideText.h"

#include <stdio.h> // _wfopen

namespace kxtools {

OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(_wfopen(wideText(path).c_str(), wideText(mode).c_str()));
}

} // namespace kxtools
