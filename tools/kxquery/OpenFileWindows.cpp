/*
 * Opens a file through _wfopen, with path and mode converted to wide text.
 */
#include "OwnedFile.h"

#include "WindowsText.h"

namespace kxquery {

OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(_wfopen(wideText(path).c_str(), wideText(mode).c_str()));
}

} // namespace kxquery
