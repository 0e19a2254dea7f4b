#include "OwnedFile.h"

#include "tools/common/text/WideText.h"

#include <stdio.h>  // _wfopen
#include <stdlib.h> // _doserrno

#include <cstring>

namespace kxtools {

OwnedFile openFile(const std::string& path, const char* mode) {
    // The C library keeps the system's error here, and keeps it until the next failure: cleared
    // so that openFailure never reads an older one.
    _doserrno = 0;
    return OwnedFile(_wfopen(wideText(path).c_str(), wideText(mode).c_str()));
}

std::string openFailure(const std::string& path, int error) {
    const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "it is a folder, not a file";
    }
    if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION) {
        return "another process holds it open (sharing violation)";
    }
    return std::strerror(error);
}

} // namespace kxtools
