#pragma once

// The Windows half of ImageWords.h: for a DLL the loader refused as "bad EXE format", what its
// file's headers show it to be.

#include <optional>
#include <string>

namespace kxquery {

// For a load of path (UTF-8, any language) that failed with loadError 193, the sentence that
// says what the file is and what to do (badFormatSentence); none for any other error.
std::optional<std::string> badFormatAfterLoad(unsigned long loadError, const std::string& path);

} // namespace kxquery
